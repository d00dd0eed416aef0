#include "buttons/ProgramKeyboardLayout.h"

#include "ui/keys/X11KeyboardLayout.h"
#include "ui/keys/XkbKeyboardLayout.h"

#include <QGuiApplication>
#include <memory>

namespace velqor {

namespace {

std::function<void()>& ChangeHandler() {
    static std::function<void()> handler;
    return handler;
}

void NotifyChange() {
    if (ChangeHandler())
        ChangeHandler()();
}

const KeyboardLayout& SessionLayout() {
    static const std::unique_ptr<KeyboardLayout> layout = []() -> std::unique_ptr<KeyboardLayout> {
        if (QGuiApplication::platformName() == u"xcb") {
            if (auto x11 = X11KeyboardLayout::Open(nullptr)) {
                x11->SetChangeHandler(NotifyChange);
                return x11;
            }
        }
        if (auto xkb = XkbKeyboardLayout::Create({}))
            return xkb;
        return std::make_unique<NoKeyboardLayout>();
    }();
    return *layout;
}

X11KeyboardLayout* g_override = nullptr;

} // namespace

const KeyboardLayout& ProgramKeyboardLayout() {
    return g_override != nullptr ? *g_override : SessionLayout();
}

void SetProgramKeyboardLayoutHandler(std::function<void()> onChange) {
    ChangeHandler() = std::move(onChange);
}

void SetProgramKeyboardLayout(X11KeyboardLayout* layout) {
    if (g_override)
        g_override->SetChangeHandler(nullptr);
    g_override = layout;
    if (layout)
        layout->SetChangeHandler(NotifyChange);
}

} // namespace velqor
