#pragma once

// Keyboard and mouse hooks over an application-wide event filter. Each hook reports the input
// that reaches the program's own windows to the window it was installed with, one message per
// event; the input still reaches its widgets. Key auto-repeat is not reported.

#include "platform/hook/KeyEventVirtualKey.h"
#include "platform/win/Messages.h"

#include <QObject>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace velqor::hook {

// Key events: wParam the virtual key, lParam 0 pressed, 1 released.
inline constexpr win::UINT WM_HOOK_INPUT = 0x040A;
// Mouse events: wParam the button message; lParam 1 or 2 for the X buttons, else 0.
inline constexpr win::UINT WM_HOOK_INPUT2 = 0x1401;

inline constexpr win::UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr win::UINT WM_LBUTTONUP = 0x0202;
inline constexpr win::UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr win::UINT WM_RBUTTONUP = 0x0205;
inline constexpr win::UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr win::UINT WM_MBUTTONUP = 0x0208;
// lParam of the wheel report: the signed vertical wheel delta, 120 per notch.
inline constexpr win::UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr win::UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr win::UINT WM_XBUTTONUP = 0x020C;

using PostFunction = std::function<bool(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;

// Lives on the UI thread, after the QGuiApplication is made.
class InputHook final : public QObject {
public:
    InputHook(ScanCodeToVirtualKey layout, PostFunction post);
    ~InputHook() override;

    // Installing reports to the window from then on, also after an earlier pause.
    void InstallKeyboardHook(win::HWND window);
    void RemoveKeyboardHook();
    void EnableKeyboardHook(bool enabled);
    void InstallMouseHook(win::HWND window);
    void RemoveMouseHook();
    void EnableMouseHook(bool enabled);
    // Wheel reports go through the mouse hook; off until enabled.
    void EnableWheel(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hook {
        win::HWND window = nullptr;
        bool enabled = false;

        bool Reporting() const { return window != nullptr && enabled; }
    };

    void UpdateFilter();
    void OnKey(const QKeyEvent& event);
    void OnMouseButton(const QMouseEvent& event);
    void OnWheel(const QWheelEvent& event);

    ScanCodeToVirtualKey layout_;
    PostFunction post_;
    Hook keyboard_;
    Hook mouse_;
    bool wheelEnabled_ = false;
    bool filtering_ = false;
};

} // namespace velqor::hook
