#pragma once

// The current keyboard layout as the key tables need it: which virtual key sits on which key
// and what character an unmodified press of it types.
//
// Scan codes are Linux evdev key codes. They equal the PC set-1 make codes for every key without
// an 0xE0 prefix, which covers every key that the key table gives a scan code.

#include <QString>
#include <cstdint>

namespace velqor {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // Scan code of the key that produces the virtual key; 0 when no key does.
    virtual std::int32_t VirtualKeyToScanCode(std::int32_t virtualKey) const = 0;

    // Virtual key (left/right modifiers told apart) of the key with the scan code; 0 when none.
    virtual std::int32_t ScanCodeToVirtualKey(std::int32_t scanCode) const = 0;

    // Text an unmodified press of the virtual key types; empty when it types none.
    // A dead key gives its accent.
    virtual QString VirtualKeyText(std::int32_t virtualKey) const = 0;
};

// A layout that puts no virtual key on any key: usages and names come from the key table alone.
class NoKeyboardLayout final : public KeyboardLayout {
public:
    std::int32_t VirtualKeyToScanCode(std::int32_t) const override { return 0; }
    std::int32_t ScanCodeToVirtualKey(std::int32_t) const override { return 0; }
    QString VirtualKeyText(std::int32_t) const override { return {}; }
};

} // namespace velqor
