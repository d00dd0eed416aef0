#include "platform/dui/UiDriver.h"

#include "platform/dui/Control.h"
#include "platform/dui/HostWidget.h"
#include "platform/dui/Label.h"
#include "platform/dui/List.h"
#include "platform/dui/Markup.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace velqor::dui::driver {

namespace {

QWidget* Host(CPaintManagerUI& manager) {
    return manager.GetHostWidget();
}

bool Centre(CPaintManagerUI& manager, const QString& name, QPoint& at) {
    Layout(manager);
    CControlUI* control = manager.FindControl(name);
    if (!control || !control->IsVisible() || control->GetPos().isEmpty() || !Host(manager))
        return false;
    at = control->GetPos().center();
    return true;
}

void SendMouse(QWidget* host, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(host->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(host, &event);
}

// Moves the pointer onto at and presses the left button there.
void MoveAndPress(QWidget* host, QPoint at) {
    SendMouse(host, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(host, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

} // namespace

void Layout(CPaintManagerUI& manager) {
    manager.UpdateLayout();
}

bool Hover(CPaintManagerUI& manager, const QString& name) {
    QPoint at;
    if (!Centre(manager, name, at))
        return false;
    SendMouse(Host(manager), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    return true;
}

bool Click(CPaintManagerUI& manager, const QString& name) {
    QPoint at;
    if (!Centre(manager, name, at))
        return false;
    QWidget* host = Host(manager);
    MoveAndPress(host, at);
    SendMouse(host, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool DoubleClick(CPaintManagerUI& manager, const QString& name) {
    if (!Click(manager, name))
        return false;
    QPoint at;
    Centre(manager, name, at);
    QWidget* host = Host(manager);
    SendMouse(host, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(host, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool PressKey(CPaintManagerUI& manager, int key) {
    QWidget* host = Host(manager);
    if (!host)
        return false;
    auto* dui = dynamic_cast<DuiHostWidget*>(host);
    QWidget* target =
        (dui && dui->LineEdit() && dui->LineEdit()->isVisible()) ? dui->LineEdit() : host;
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    return true;
}

bool Type(CPaintManagerUI& manager, const QString& name, const QString& text) {
    if (!Click(manager, name))
        return false;
    auto* dui = dynamic_cast<DuiHostWidget*>(Host(manager));
    QLineEdit* edit = dui ? dui->LineEdit() : nullptr;
    if (!edit || !edit->isVisible())
        return false;
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
    return true;
}

bool Drag(CPaintManagerUI& manager, const QString& name, int dx, int dy) {
    QPoint at;
    if (!Centre(manager, name, at))
        return false;
    QWidget* host = Host(manager);
    MoveAndPress(host, at);
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
        SendMouse(host, QEvent::MouseMove, at + QPoint(dx * i / steps, dy * i / steps),
                  Qt::NoButton, Qt::LeftButton);
    SendMouse(host, QEvent::MouseButtonRelease, at + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
    return true;
}

bool Wheel(CPaintManagerUI& manager, const QString& name, int delta) {
    QPoint at;
    if (!Centre(manager, name, at))
        return false;
    QWidget* host = Host(manager);
    QWheelEvent event(QPointF(at), QPointF(host->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &event);
    return true;
}

bool ChooseComboItem(CPaintManagerUI& manager, const QString& name, int index) {
    auto* combo = dynamic_cast<CComboUI*>(manager.FindControl(name));
    if (!combo || index < 0 || index >= combo->GetCount() || !Click(manager, name))
        return false;
    QWidget* popup = QApplication::activePopupWidget();
    if (!combo->IsDroppedDown() || !popup)
        return false;
    const int rowHeight = combo->GetItemStyle().height;
    const QPoint at(popup->width() / 2, 4 + index * rowHeight + rowHeight / 2);
    MoveAndPress(popup, at);
    SendMouse(popup, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

QList<ClippedText> ClippedTexts(CPaintManagerUI& manager) {
    Layout(manager);
    QList<ClippedText> clipped;
    CControlUI* root = manager.GetRoot();
    if (!root)
        return clipped;
    root->VisitTree([&](CControlUI* control) {
        auto* label = static_cast<CLabelUI*>(control->GetInterface(QStringLiteral("Label")));
        if (!label || !label->IsVisible() || label->GetPos().isEmpty() || !label->IsTextClipped())
            return;
        const QString text =
            label->IsShowHtml() ? MarkupPlainText(label->GetText()) : label->GetText();
        ClippedText entry;
        entry.name = label->GetName();
        entry.text = text;
        entry.textWidth =
            label->TextNeededWidth() - (label->GetPos().width() - label->TextRect().width());
        entry.boxWidth = label->TextRect().width();
        entry.tooltipHasText = label->GetToolTip().contains(text);
        entry.fromTextKey = label->IsResourceText();
        clipped.append(entry);
    });
    return clipped;
}

bool GrabToPng(CWindowWnd& window, const QString& path) {
    QWidget* widget = window.GetWidget();
    if (!widget)
        return false;
    window.GetPaintManager()->UpdateLayout();
    return widget->grab().save(path, "PNG");
}

} // namespace velqor::dui::driver
