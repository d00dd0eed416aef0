/*
 * Walks the items of a HID report descriptor once and collects, for each top-level collection, its
 * first usage and the size of its numbered reports. Global items update a running state that Push
 * and Pop save and restore. Input, Output and Feature items add their bits to the open collection
 * under the current report id, and closing it turns bits into byte lengths. Nested collections
 * only change the depth, so their reports count towards the outermost one.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace velqor::hid {
namespace {

constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTypeLocal = 2;
constexpr std::uint8_t kTagInput = 0x8;
constexpr std::uint8_t kTagOutput = 0x9;
constexpr std::uint8_t kTagCollection = 0xA;
constexpr std::uint8_t kTagFeature = 0xB;
constexpr std::uint8_t kTagEndCollection = 0xC;
constexpr std::uint8_t kTagUsagePage = 0x0;
constexpr std::uint8_t kTagReportSize = 0x7;
constexpr std::uint8_t kTagReportId = 0x8;
constexpr std::uint8_t kTagReportCount = 0x9;
constexpr std::uint8_t kTagPush = 0xA;
constexpr std::uint8_t kTagPop = 0xB;
constexpr std::uint8_t kTagUsage = 0x0;
constexpr std::uint8_t kLongItem = 0xFE;
// Bounds the bits a damaged descriptor can declare for one report.
constexpr std::uint64_t kMaxReportBits = 8u * 65536u;

// The state that global items set and that stays in force until changed, across collections too.
// Push and Pop copy it whole.
struct Globals {
    std::uint16_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// Data bits per report id of one report type, inside one top-level collection.
using ReportBits = std::map<std::uint8_t, std::uint64_t>;

// Several items may share a report id, so their bits add up: 8 fields of 1 bit and 2 of 16 bits
// give 40. The product of two 32-bit values fits 64 bits, and capping it before the addition keeps
// the sum from overflowing.
void AddBits(ReportBits& bits, const Globals& globals) {
    std::uint64_t& total = bits[globals.reportId];
    const std::uint64_t added = std::uint64_t(globals.reportSize) * globals.reportCount;
    total = std::min(total + std::min(added, kMaxReportBits), kMaxReportBits);
}

// Numbered reports only: the id byte, then the data rounded up to whole bytes.
std::map<std::uint8_t, std::size_t> Lengths(const ReportBits& bits) {
    std::map<std::uint8_t, std::size_t> lengths;
    for (const auto& [id, count] : bits) {
        if (id != 0) {
            // For 12 bits, (12 + 7) / 8 is 2 data bytes, and the id makes the length 3.
            lengths[id] = 1 + static_cast<std::size_t>((count + 7) / 8);
        }
    }
    return lengths;
}

struct OpenCollection {
    Usage usage;
    ReportBits input, output, feature;

    CollectionDescription Close() const {
        return {usage, {Lengths(input), Lengths(output), Lengths(feature)}};
    }
};

} // namespace

std::vector<CollectionDescription> DescribeCollections(std::span<const std::uint8_t> descriptor) {
    std::vector<CollectionDescription> collections;
    Globals globals;
    std::vector<Globals> stack;
    std::uint32_t firstUsage = 0;
    bool haveUsage = false;
    int depth = 0;
    OpenCollection open;
    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == kLongItem) {
            if (pos + 1 >= descriptor.size()) {
                break;
            }
            // A long item has its data length in the second byte and a tag in the third, hence 3
            // bytes plus the data.
            pos += 3 + descriptor[pos + 1];
            continue;
        }
        // The low two bits code the data size: 0, 1 and 2 stand for themselves, 3 means four
        // bytes.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos + 1 + size > descriptor.size()) {
            break;
        }
        std::uint32_t data = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Data is little-endian: the bytes 34 12 give 0x1234.
            data |= std::uint32_t(descriptor[pos + 1 + i]) << (8 * i);
        }
        // Prefix 0x85, for instance, splits into tag 8, type 1 and size 1: a report id item with
        // one data byte.
        const std::uint8_t type = (prefix >> 2) & 3;
        const std::uint8_t tag = prefix >> 4;
        if (type == kTypeGlobal) {
            switch (tag) {
            case kTagUsagePage:
                globals.usagePage = static_cast<std::uint16_t>(data);
                break;
            case kTagReportSize:
                globals.reportSize = data;
                break;
            case kTagReportId:
                globals.reportId = static_cast<std::uint8_t>(data);
                break;
            case kTagReportCount:
                globals.reportCount = data;
                break;
            case kTagPush:
                stack.push_back(globals);
                break;
            case kTagPop:
                // A Pop without a matching Push is ignored and leaves the state as it is.
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == kTypeLocal && tag == kTagUsage && !haveUsage) {
            // A four-byte usage carries its own page in the high half.
            firstUsage =
                size == 4 ? data : (std::uint32_t(globals.usagePage) << 16) | (data & 0xFFFF);
            haveUsage = true;
        } else if (type == kTypeMain) {
            if (tag == kTagCollection) {
                if (depth == 0) {
                    // Page in the high half, usage in the low: page 1 with usage 6 is 0x00010006.
                    // Without a usage item the low half is 0.
                    const std::uint32_t usage =
                        haveUsage ? firstUsage : std::uint32_t(globals.usagePage) << 16;
                    open = {{static_cast<std::uint16_t>(usage >> 16),
                             static_cast<std::uint16_t>(usage & 0xFFFF)},
                            {},
                            {},
                            {}};
                }
                ++depth;
            } else if (tag == kTagEndCollection && depth > 0) {
                if (--depth == 0) {
                    collections.push_back(open.Close());
                }
            } else if (depth > 0 && tag == kTagInput) {
                AddBits(open.input, globals);
            } else if (depth > 0 && tag == kTagOutput) {
                AddBits(open.output, globals);
            } else if (depth > 0 && tag == kTagFeature) {
                AddBits(open.feature, globals);
            }
            // Local items last only until the next main item. Without this reset, a usage given
            // for a field would be taken as that of the next top-level collection.
            haveUsage = false;
        }
        pos += 1 + size;
    }
    // A collection the damage left open still counts, with what it declared so far.
    if (depth > 0) {
        collections.push_back(open.Close());
    }
    return collections;
}

std::vector<Usage> TopLevelCollections(std::span<const std::uint8_t> descriptor) {
    std::vector<Usage> usages;
    for (const CollectionDescription& collection : DescribeCollections(descriptor)) {
        usages.push_back(collection.usage);
    }
    return usages;
}

} // namespace velqor::hid
