#pragma once

// A keyboard layout compiled by xkbcommon from rules, model, layout, variant and options names
// (or one group of a keymap compiled elsewhere), with Windows virtual keys given to its keys much
// as Windows layouts give them: letter and digit keys by the Latin letter or digit they type, the
// other character keys by the US punctuation they type or else by their US position, and every
// other key by its function. No two keys share a virtual key. The tables are taken at creation; the
// object is immutable.

#include "ui/keys/KeyboardLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

struct xkb_keymap;

namespace velqor {

// Empty names take xkbcommon's defaults (the XKB_DEFAULT_* environment, then evdev, pc105, us).
struct KeyboardLayoutNames {
    QString rules;
    QString model;
    QString layout;
    QString variant;
    QString options;
};

class XkbKeyboardLayout final : public KeyboardLayout {
public:
    // Null when xkbcommon cannot compile the keymap (unknown names, missing keyboard data).
    static std::unique_ptr<XkbKeyboardLayout> Create(const KeyboardLayoutNames& names);
    // The layout group (0-based) of a keymap; null for no keymap.
    static std::unique_ptr<XkbKeyboardLayout> FromKeymap(xkb_keymap* keymap, std::uint32_t layout);

    std::int32_t VirtualKeyToScanCode(std::int32_t virtualKey) const override;
    std::int32_t ScanCodeToVirtualKey(std::int32_t scanCode) const override;
    QString VirtualKeyText(std::int32_t virtualKey) const override;

    // Scan codes and virtual keys are both below kCodeCount.
    static constexpr std::size_t kCodeCount = 256;
    struct Tables {
        std::array<std::int32_t, kCodeCount> virtualKeyOfScanCode{};
        std::array<std::int32_t, kCodeCount> scanCodeOfVirtualKey{};
        std::array<QString, kCodeCount> textOfScanCode;
    };

private:
    explicit XkbKeyboardLayout(Tables tables)
        : tables_(std::move(tables)) {}

    Tables tables_;
};

} // namespace velqor
