#pragma once

// Keyboard and mouse hooks over an application-wide event filter. Each hook reports the input
// that reaches the program's own windows to the window it was installed with, one message per
// event; the input still reaches its widgets. Key auto-repeat is not reported.

#include "platform/hook/KeyEventVirtualKey.h"
#include "platform/win/Messages.h"

#include <QObject>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace velqor::hook {

// Lives on the UI thread, after the QGuiApplication is made.
class InputHook final : public QObject {
public:
    explicit InputHook(ScanCodeToVirtualKey layout, QObject* parent = nullptr);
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
    Hook keyboard_;
    Hook mouse_;
    bool wheelEnabled_ = false;
    bool filtering_ = false;
};

} // namespace velqor::hook
