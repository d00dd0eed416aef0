/*
 * Gives popups a shared way to handle Esc, end their life and find their place on the screen.
 */
#include "ui/popups/PopupWindow.h"

#include "platform/dui/Control.h"
#include "platform/dui/PaintManager.h"

#include <QGuiApplication>
#include <QScreen>

namespace velqor {

PopupWindow::PopupWindow(QString className, QString skinFile, bool deleteOnClose)
    : deleteOnClose(deleteOnClose ? 1 : 0)
    , className_(std::move(className))
    , skinFile_(std::move(skinFile)) {}

bool PopupWindow::OnEscape() {
    dui::CControlUI* button = escapeButton_.isEmpty() ? nullptr : m_pm.FindControl(escapeButton_);
    // A missing, hidden or disabled button leaves Esc unhandled.
    if (!button || !button->IsVisible() || !button->IsEnabled())
        return false;
    m_pm.SendNotify(button, QString::fromLatin1(dui::DUI_MSGTYPE_CLICK));
    return true;
}

void PopupWindow::OnFinalMessage(dui::HWND window) {
    // The callback is emptied before it runs, so it runs once at most, and it runs while this
    // object still exists.
    if (onEnd_)
        std::exchange(onEnd_, nullptr)();
    if (deleteOnClose == 1) {
        WindowImplBase::OnFinalMessage(window);
        // Must stay last: no member may be touched after it.
        delete this;
    }
}

void PopupWindow::PlaceAtWorkAreaCorner(int width, int height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
    SetWindowPos(area.width() - width, area.height() - height, width, height);
}

void SetTextKey(dui::CControlUI* control, const QString& key) {
    if (!control)
        return;
    // Marks the text as a key before the key itself is set.
    control->SetResourceText(true);
    control->SetText(key);
}

} // namespace velqor
