/*
 * Watches the application's input through a Qt event filter and posts a message for each key,
 * button or wheel event to the window its hook was installed for. Installing or removing a hook
 * changes its window, and UpdateFilter then adds or drops the one filter both hooks share. The
 * filter only observes: events go on to the program as usual.
 */
#include "platform/hook/InputHook.h"

#include "platform/hook/HookMessages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>

namespace velqor::hook {
namespace {

// Both X buttons share the same two messages, so lParam tells them apart.
struct ButtonMessages {
    Qt::MouseButton button;
    win::UINT down;
    win::UINT up;
    win::LPARAM lParam;
};

constexpr ButtonMessages kButtons[] = {
    {Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
    {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
    {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
    {Qt::XButton1, WM_XBUTTONDOWN, WM_XBUTTONUP, 1},
    {Qt::XButton2, WM_XBUTTONDOWN, WM_XBUTTONUP, 2},
};

} // namespace

InputHook::InputHook(ScanCodeToVirtualKey layout, QObject* parent)
    : QObject(parent)
    , layout_(std::move(layout)) {}

// Clearing both windows first makes UpdateFilter see that no filter is wanted and take it off the
// application.
InputHook::~InputHook() {
    keyboard_ = {};
    mouse_ = {};
    UpdateFilter();
}

void InputHook::InstallKeyboardHook(win::HWND window) {
    // Replaces an earlier window and enables the hook again, even if it was disabled before.
    keyboard_ = {window, true};
    UpdateFilter();
}

void InputHook::RemoveKeyboardHook() {
    keyboard_.window = nullptr;
    UpdateFilter();
}

void InputHook::EnableKeyboardHook(bool enabled) {
    // The filter stays in place, as UpdateFilter looks only at the windows.
    keyboard_.enabled = enabled;
}

void InputHook::InstallMouseHook(win::HWND window) {
    mouse_ = {window, true};
    UpdateFilter();
}

void InputHook::RemoveMouseHook() {
    mouse_.window = nullptr;
    UpdateFilter();
}

void InputHook::EnableMouseHook(bool enabled) {
    mouse_.enabled = enabled;
}

void InputHook::EnableWheel(bool enabled) {
    wheelEnabled_ = enabled;
}

// The filter is on the application only while a hook is installed.
void InputHook::UpdateFilter() {
    const bool wanted = keyboard_.window != nullptr || mouse_.window != nullptr;
    QCoreApplication* const app = QCoreApplication::instance();
    // Acts only on a change, so a second hook does not install the filter again and removing one
    // of two leaves it there.
    if (wanted == filtering_ || app == nullptr) {
        return;
    }
    if (wanted) {
        app->installEventFilter(this);
    } else {
        app->removeEventFilter(this);
    }
    filtering_ = wanted;
}

// Input reaches a top-level QWindow first and is then passed on to its widgets; taking it at the
// window reports each event once.
bool InputHook::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWindowType()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        OnKey(static_cast<const QKeyEvent&>(*event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A double click arrives as a press followed by a double-click event: the press is enough.
        OnMouseButton(static_cast<const QMouseEvent&>(*event));
        break;
    case QEvent::Wheel:
        OnWheel(static_cast<const QWheelEvent&>(*event));
        break;
    default:
        break;
    }
    // False lets the event travel on to its receiver; true would swallow the input.
    return false;
}

void InputHook::OnKey(const QKeyEvent& event) {
    // Auto-repeat events are dropped, so a key held down gives one press and one release.
    if (!keyboard_.Reporting() || event.isAutoRepeat()) {
        return;
    }
    const std::int32_t virtualKey = KeyEventVirtualKey(event, layout_);
    if (virtualKey == 0) {
        return;
    }
    const win::LPARAM released = event.type() == QEvent::KeyRelease ? 1 : 0;
    win::PostMessage(keyboard_.window, WM_HOOK_INPUT, static_cast<win::WPARAM>(virtualKey),
                     released);
}

void InputHook::OnMouseButton(const QMouseEvent& event) {
    if (!mouse_.Reporting()) {
        return;
    }
    for (const ButtonMessages& button : kButtons) {
        // A button that is not in the table posts nothing.
        if (button.button == event.button()) {
            const bool down = event.type() == QEvent::MouseButtonPress;
            win::PostMessage(mouse_.window, WM_HOOK_INPUT2, down ? button.down : button.up,
                             button.lParam);
            return;
        }
    }
}

void InputHook::OnWheel(const QWheelEvent& event) {
    const int delta = event.angleDelta().y();
    // The wheel needs the mouse hook as well as its own switch. Purely horizontal scrolling has a
    // vertical delta of 0 and is not reported.
    if (!mouse_.Reporting() || !wheelEnabled_ || delta == 0) {
        return;
    }
    win::PostMessage(mouse_.window, WM_HOOK_INPUT2, WM_MOUSEWHEEL, delta);
}

} // namespace velqor::hook
