#include "platform/hid/ReportDescriptor.h"

namespace velqor::hid {
namespace {

constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTypeLocal = 2;
constexpr std::uint8_t kTagCollection = 0xA;
constexpr std::uint8_t kTagEndCollection = 0xC;
constexpr std::uint8_t kTagUsagePage = 0x0;
constexpr std::uint8_t kTagUsage = 0x0;
constexpr std::uint8_t kLongItem = 0xFE;

} // namespace

std::vector<Usage> TopLevelCollections(std::span<const std::uint8_t> descriptor) {
    std::vector<Usage> collections;
    std::uint16_t usagePage = 0;
    std::uint32_t firstUsage = 0;
    bool haveUsage = false;
    int depth = 0;
    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == kLongItem) {
            if (pos + 1 >= descriptor.size()) {
                break;
            }
            pos += 3 + descriptor[pos + 1];
            continue;
        }
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos + 1 + size > descriptor.size()) {
            break;
        }
        std::uint32_t data = 0;
        for (std::size_t i = 0; i < size; ++i) {
            data |= std::uint32_t(descriptor[pos + 1 + i]) << (8 * i);
        }
        const std::uint8_t type = (prefix >> 2) & 3;
        const std::uint8_t tag = prefix >> 4;
        if (type == kTypeGlobal && tag == kTagUsagePage) {
            usagePage = static_cast<std::uint16_t>(data);
        } else if (type == kTypeLocal && tag == kTagUsage && !haveUsage) {
            // A four-byte usage carries its own page in the high half.
            firstUsage = size == 4 ? data : (std::uint32_t(usagePage) << 16) | (data & 0xFFFF);
            haveUsage = true;
        } else if (type == kTypeMain) {
            if (tag == kTagCollection) {
                if (depth == 0) {
                    const std::uint32_t usage =
                        haveUsage ? firstUsage : std::uint32_t(usagePage) << 16;
                    collections.push_back({static_cast<std::uint16_t>(usage >> 16),
                                           static_cast<std::uint16_t>(usage & 0xFFFF)});
                }
                ++depth;
            } else if (tag == kTagEndCollection && depth > 0) {
                --depth;
            }
            haveUsage = false;
        }
        pos += 1 + size;
    }
    return collections;
}

} // namespace velqor::hid
