/*
 * Turns a button's macro into CMD_MACRO_PAGE packets by encoding each action into small units and
 * packing whole actions until a page is full. ForEachMacroPage drives the work: it calls
 * BuildMacroPage for consecutive page numbers and hands each packet to a visitor that stores or
 * counts it. actionIndex and morePages carry the position from one page to the next, so a macro's
 * pages must be built in order from action 0. The action type picks the unit width; the model's
 * encoding picks the page limits.
 */
#include "link/protocol/MacroPages.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace velqor {

namespace {

// The markers go in the second byte of a unit, where a key or button unit has its code.
constexpr std::uint8_t kMoveMarker = 0xF6;
constexpr std::uint8_t kDelayUnitMarker = 0x03;
constexpr std::uint8_t kContinuationMarker = 0xFE;
constexpr int kLongDelayStepMs = 25500;
constexpr int kMaxShortDelayMs = 25599; // the most a [q][0x03] unit can add to a first delay byte
constexpr std::size_t kHeadUnitCount = 8;
constexpr std::size_t kActionStart = 9;

// The bytes of one encoded action and the units they make.
class EncodedAction {
public:
    void AddUnit(std::initializer_list<std::uint8_t> unit) {
        for (std::uint8_t byte : unit) {
            bytes_[size_++] = byte;
        }
        ++units_;
    }
    std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }
    std::size_t size() const { return size_; }
    int units() const { return units_; }

private:
    // Twelve bytes hold the longest random-delay action: a move of three 3-byte units plus one
    // 3-byte delay unit. AddUnit does not check the bound, so a longer encoding needs a larger
    // array.
    std::array<std::uint8_t, 12> bytes_{};
    std::size_t size_ = 0;
    int units_ = 0;
};

std::uint8_t High(std::int32_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t Low(std::int32_t value) {
    return static_cast<std::uint8_t>(value);
}

// First delay byte: the delay itself up to 127 ms, else its remainder of 100; never 0.
std::uint8_t FirstDelayByte(int delay) {
    // Staying at or below 127 leaves bit 7 free for the release flag. A delay of 250 gives 50 here
    // and its two hundreds go into a separate unit; 200 leaves 0, which becomes 1.
    const int value = delay <= 127 ? delay : delay % 100;
    return static_cast<std::uint8_t>(value == 0 ? 1 : value);
}

struct KeyFlags {
    std::uint8_t press;
    std::uint8_t release;
};

std::uint8_t FlagOf(std::uint8_t kind, KeyFlags flags) {
    return kind == ACTION_PRESS ? flags.press : flags.release;
}

// Two-byte units (models 1 to 10): the action with `delay`, then `longSteps` [0xFF][0x03] units.
EncodedAction EncodeTwoByteUnits(const MacroAction& action, int delay, int longSteps,
                                 KeyFlags flags) {
    EncodedAction out;
    const std::uint8_t first = FirstDelayByte(delay);
    if (action.kind == ACTION_MOVE) {
        out.AddUnit({first, kMoveMarker});
        out.AddUnit({High(action.x), Low(action.x)});
        out.AddUnit({High(action.y), Low(action.y)});
    } else {
        out.AddUnit({static_cast<std::uint8_t>(first | FlagOf(action.kind, flags)), action.code});
    }
    // Same threshold as in FirstDelayByte, so the hundreds removed there are sent here: 250 ms
    // becomes 50 in the first unit and [2][0x03] after it.
    if (delay > 127) {
        out.AddUnit({static_cast<std::uint8_t>(delay / 100), kDelayUnitMarker});
    }
    for (int i = 0; i < longSteps; ++i) {
        out.AddUnit({0xFF, kDelayUnitMarker});
    }
    return out;
}

EncodedAction EncodeBasic(const MacroAction& action) {
    // The cap keeps the hundreds in one byte: 25599 / 100 is 255.
    const int delay = std::min<int>(action.delay, kMaxShortDelayMs);
    return EncodeTwoByteUnits(action, delay, 0, {0x01, 0x81});
}

EncodedAction EncodeLongDelay(const MacroAction& action) {
    const int delay = action.delay;
    // 60000 ms splits into two steps of 25500 and a rest of 9000, sent as first byte 1, then
    // [90][0x03], then [0xFF][0x03] twice.
    return EncodeTwoByteUnits(action, delay % kLongDelayStepMs, delay / kLongDelayStepMs,
                              {0x00, 0x80});
}

EncodedAction EncodeRandomDelay(const MacroActionXy& action) {
    const int range = action.randomDelay;
    const int delay = action.delay;
    // The delay is sent as a lower bound plus a spread. Delay 100 with range 30 gives base 70 and
    // spread 60; delay 20 with range 30 would start below zero, so base is 1 and spread 50.
    const int base = std::min(delay <= range ? 1 : delay - range, kMaxShortDelayMs);
    const auto spread = static_cast<std::uint8_t>(delay <= range ? range + delay : 2 * range);
    const std::uint8_t first = FirstDelayByte(base);

    EncodedAction out;
    if (action.kind == ACTION_MOVE) {
        out.AddUnit({first, kMoveMarker, spread});
        out.AddUnit({High(action.x), Low(action.x), 0x00});
        out.AddUnit({High(action.y), Low(action.y), 0x00});
    } else {
        const auto flag = FlagOf(action.kind, {0x01, 0x81});
        out.AddUnit({static_cast<std::uint8_t>(first | flag), action.code, spread});
    }
    if (base > 127) {
        out.AddUnit({static_cast<std::uint8_t>(base / 100), kDelayUnitMarker, 0x00});
    }
    return out;
}

EncodedAction Encode(MacroEncoding encoding, const MacroAction& action) {
    return encoding == MACRO_ENCODING_LONG_DELAY ? EncodeLongDelay(action) : EncodeBasic(action);
}

// Only model 11 has the wider actions, and it encodes them with their random delay.
EncodedAction Encode(MacroEncoding, const MacroActionXy& action) {
    return EncodeRandomDelay(action);
}

// Where the actions of a page may reach and where its sum goes.
struct PageShape {
    std::size_t actionLimit;
    std::size_t sumEnd;
};

PageShape ShapeOf(MacroEncoding encoding) {
    if (encoding == MACRO_ENCODING_RANDOM_DELAY) {
        return {90, 104};
    }
    return {98, 108};
}

// Calls `visit` with each page of the slot's macro, in order, within the slot's page range.
template <class Visit>
void ForEachMacroPage(const ModelDescriptor& model, const ProfileRecord& record, std::size_t slot,
                      Visit&& visit) {
    if (slot >= kButtonCount) {
        return;
    }
    record.Visit([&](const auto& profile) {
        const int first = model.firstMacroPage[slot];
        // A first page of 0 means the slot has no pages of its own, so it gets one page and no
        // continuation.
        const int pageCount = first == 0 ? 1 : model.macroLimits.pagesPerSlot;
        int actionIndex = 0;
        bool morePages = false;
        for (int n = 0; n < pageCount; ++n) {
            const auto page = static_cast<std::uint8_t>(first + n);
            // The last page the slot owns is built with mayContinue false, so its mark cannot
            // point into another slot's pages. An empty macro still yields one page, because the
            // visit comes before the morePages test.
            visit(BuildMacroPage(model, profile.keys[slot], page, actionIndex, morePages,
                                 n + 1 < pageCount));
            if (!morePages) {
                return;
            }
        }
    });
}

} // namespace

template <class Key>
DevicePacket BuildMacroPage(const ModelDescriptor& model, const Key& key, std::uint8_t page,
                            int& actionIndex, bool& morePages, bool mayContinue) {
    const PageShape shape = ShapeOf(model.macroEncoding);
    DevicePacket packet = DevicePacket::Make(CMD_MACRO_PAGE, kMacroPageLength, page);
    morePages = false;
    // Only the page that starts at action 0 writes mode, colour and loop count; continuation pages
    // leave bytes 3 to 7 alone.
    if (actionIndex == 0) {
        auto mode = static_cast<std::uint8_t>(key.repeatMode);
        if (model.hasOledPage && key.leftMacroVibration == 1) {
            mode |= 0xC0;
        }
        packet[3] = mode;
        packet[4] = key.macroColor.red;
        packet[5] = key.macroColor.green;
        packet[6] = key.macroColor.blue;
        packet[7] = key.loopCount == 0 ? 1 : static_cast<std::uint8_t>(key.loopCount);
    }

    const int count = std::min<int>(key.actionCount, static_cast<int>(kMacroActionCount));
    std::size_t position = 0;
    int units = 0;
    for (int i = std::max(actionIndex, 0); i < count; ++i) {
        const EncodedAction encoded = Encode(model.macroEncoding, key.actions[i]);
        // An action is never split across pages. With random delays, 30 plain key actions of 3
        // bytes fill the limit of 90, and the 31st moves to the next page.
        if (position + encoded.size() > shape.actionLimit) {
            if (mayContinue) {
                packet[kActionStart + position] = static_cast<std::uint8_t>(page + 1);
                packet[kActionStart + position + 1] = kContinuationMarker;
                // The mark counts as a unit too, so those 30 actions give a unit count of 31.
                ++units;
                morePages = true;
            }
            // Set even when the rest is dropped, and left unchanged when everything fits, so
            // callers must go by morePages and not by this index.
            actionIndex = i;
            break;
        }
        std::ranges::copy(encoded.bytes(), packet.bytes.begin() + kActionStart + position);
        position += encoded.size();
        units += encoded.units();
    }
    packet[kHeadUnitCount] = static_cast<std::uint8_t>(units);
    // The sum comes last because it covers the head, the unit count and the actions written above.
    packet.StoreSum16(3, shape.sumEnd, shape.sumEnd + 1);
    return packet;
}

std::vector<DevicePacket> BuildMacroPages(const ModelDescriptor& model, const ProfileRecord& record,
                                          std::size_t slot) {
    std::vector<DevicePacket> pages;
    ForEachMacroPage(model, record, slot,
                     [&pages](const DevicePacket& page) { pages.push_back(page); });
    return pages;
}

int CountMacroPages(const ModelDescriptor& model, const ProfileRecord& record, std::size_t slot) {
    int count = 0;
    ForEachMacroPage(model, record, slot, [&count](const DevicePacket&) { ++count; });
    return count;
}

// The template body is visible only here, so each key type needs an instantiation here and a
// matching extern declaration in the header.
template DevicePacket BuildMacroPage(const ModelDescriptor&, const KeyAssignment&, std::uint8_t,
                                     int&, bool&, bool);
template DevicePacket BuildMacroPage(const ModelDescriptor&, const KeyAssignmentXy&, std::uint8_t,
                                     int&, bool&, bool);

} // namespace velqor
