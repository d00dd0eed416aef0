#include "buttons/ProgramKeyboardLayout.h"

#include "ui/keys/XkbKeyboardLayout.h"

#include <memory>

namespace velqor {

namespace {

class NoKeyboardLayout final : public KeyboardLayout {
public:
    std::int32_t VirtualKeyToScanCode(std::int32_t) const override { return 0; }
    std::int32_t ScanCodeToVirtualKey(std::int32_t) const override { return 0; }
    QString VirtualKeyText(std::int32_t) const override { return {}; }
};

} // namespace

const KeyboardLayout& ProgramKeyboardLayout() {
    static const std::unique_ptr<KeyboardLayout> layout = []() -> std::unique_ptr<KeyboardLayout> {
        if (auto xkb = XkbKeyboardLayout::Create({}))
            return xkb;
        return std::make_unique<NoKeyboardLayout>();
    }();
    return *layout;
}

} // namespace velqor
