/*
 * Builds the session's keyboard layout once, from XKB, or else a layout that knows no key, so
 * callers always get a reference.
 */
#include "buttons/ProgramKeyboardLayout.h"

#include "ui/keys/XkbKeyboardLayout.h"

#include <memory>

namespace velqor {

const KeyboardLayout& ProgramKeyboardLayout() {
    static const std::unique_ptr<KeyboardLayout> layout = []() -> std::unique_ptr<KeyboardLayout> {
        if (auto xkb = XkbKeyboardLayout::Create({}))
            return xkb;
        return std::make_unique<NoKeyboardLayout>();
    }();
    return *layout;
}

} // namespace velqor
