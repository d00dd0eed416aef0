#pragma once

// The keyboard keys that can be mapped to mouse buttons and macros: Windows virtual key,
// USB HID keyboard usage (page 0x07) and scan code. Lookups take the first matching row.

#include <array>
#include <cstdint>

namespace velqor {

struct KeyCodeRow {
    std::int32_t virtualKey;
    std::int32_t hidUsage;
    std::int32_t scanCode; // PC set-1 make code (equal to the Linux evdev code); 0 where none
};

inline constexpr std::size_t kKeyCodeRowCount = 112;

extern const std::array<KeyCodeRow, kKeyCodeRowCount> KeyCodeTable;

// First row with the given field, or null.
const KeyCodeRow* FindKeyRowByVirtualKey(std::int32_t virtualKey);
const KeyCodeRow* FindKeyRowByHidUsage(std::int32_t hidUsage);
const KeyCodeRow* FindKeyRowByScanCode(std::int32_t scanCode);

} // namespace velqor
