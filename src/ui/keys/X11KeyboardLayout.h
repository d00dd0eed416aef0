#pragma once

// The core keyboard's layout on an X display, read through XKB: the keymap the server holds and
// the layout group in effect. It follows the server's changes of either (a switch of layout, a
// new keymap) as they arrive in the event loop of the thread that opened it, and reports each
// change of the layout in effect.

#include "ui/keys/KeyboardLayout.h"

#include <functional>
#include <memory>

namespace velqor {

class XkbKeyboardLayout;

class X11KeyboardLayout final : public KeyboardLayout {
public:
    // Null when the display cannot be opened or offers no XKB (null display: $DISPLAY).
    static std::unique_ptr<X11KeyboardLayout> Open(const char* display);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    // Called after the layout in effect has changed; null for none.
    void SetChangeHandler(std::function<void()> onChange);

    std::int32_t VirtualKeyToScanCode(std::int32_t virtualKey) const override;
    std::int32_t ScanCodeToVirtualKey(std::int32_t scanCode) const override;
    QString VirtualKeyText(std::int32_t virtualKey) const override;

private:
    struct Server;
    explicit X11KeyboardLayout(std::unique_ptr<Server> server);
    // Reads the keymap and the group in effect again; false when the server gives none.
    bool Reload();
    void OnServerEvents();

    std::unique_ptr<Server> server_;
    std::unique_ptr<XkbKeyboardLayout> layout_;
    std::function<void()> onChange_;
};

} // namespace velqor
