/*
 * Simulates user input on a window and inspects what it shows. The pointer functions lay the
 * window out, find a control by name and send Qt events to the host widget, starting at the
 * control's centre. The events are sent synchronously, so their handlers have run when a function
 * returns. Other functions walk the control tree and report labels whose text is cut or too close
 * in colour to the background blended from their ancestors.
 */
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
#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace velqor::dui::driver {

namespace {

QWidget* Host(CPaintManagerUI& manager) {
    return manager.GetHostWidget();
}

// The layout runs first because a control's rectangle is only as current as the last pass. An
// empty rectangle counts as a failure, and at is written only on success.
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
    // Qt wants the button that changed and then the buttons held after the event. A release
    // therefore passes LeftButton and NoButton, while a move during a drag passes NoButton and
    // LeftButton.
    QMouseEvent event(type, QPointF(at), QPointF(host->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(host, &event);
}

// Moves the pointer onto at and presses the left button there.
void MoveAndPress(QWidget* host, QPoint at) {
    // The move goes first so that the host has seen the pointer over the target before the press,
    // as with a real mouse.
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
    // The full click first gives the order press, release, double click, release, which is how Qt
    // reports a real double click.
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
    // The line edit is a widget of its own, so keys sent to the host would not reach it while it
    // is being edited.
    QWidget* target =
        (dui && dui->LineEdit() && dui->LineEdit()->isVisible()) ? dui->LineEdit() : host;
    // Return carries the text that a real key press has; other keys are sent with their code
    // alone.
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
    // A control that shows no line edit after the click cannot take text, so typing fails here
    // before any key is sent.
    if (!edit || !edit->isVisible())
        return false;
    for (const QChar ch : text) {
        // The key code is 0 because QLineEdit inserts the event's text, so no mapping from
        // characters to keys is needed.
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
    // Multiplying before dividing makes the last move land exactly on the target: dx = 10 gives 2,
    // 5, 7 and 10.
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
    // delta is passed as the vertical angle delta, in which Qt counts 120 for one notch of a
    // common mouse wheel. The pixel delta stays null.
    QWheelEvent event(QPointF(at), QPointF(host->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &event);
    return true;
}

bool ChooseComboItem(CPaintManagerUI& manager, const QString& name, int index) {
    auto* combo = dynamic_cast<CComboUI*>(manager.FindControl(name));
    // The index is checked before the click, so a bad one leaves the drop-down closed.
    if (!combo || index < 0 || index >= combo->GetCount() || !Click(manager, name))
        return false;
    QWidget* popup = QApplication::activePopupWidget();
    if (!combo->IsDroppedDown() || !popup)
        return false;
    const int rowHeight = combo->GetItemStyle().height;
    // Aims at the middle of the row, with the first row starting 4 pixels down. For index 2 and a
    // row height of 24, y is 4 + 48 + 12 = 64.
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
        // Tags are removed because they are not drawn; they would add to the measured width and
        // spoil the tooltip comparison below.
        const QString text =
            label->IsShowHtml() ? MarkupPlainText(label->GetText()) : label->GetText();
        ClippedText entry;
        entry.name = label->GetName();
        entry.text = text;
        entry.textWidth = TextWidth(text, manager.GetFont(label->GetFont()));
        entry.boxWidth = label->TextRect().width();
        entry.tooltipHasText = label->GetToolTip().contains(text);
        entry.fromTextKey = label->IsResourceText();
        clipped.append(entry);
    });
    return clipped;
}

namespace {

// Each channel is scaled to 0 … 1 and made linear before weighting, since stored colour values are
// not proportional to light. Black gives 0 and white 1; alpha is ignored, so callers blend first.
double Luminance(quint32 argb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor c = QColor::fromRgba(argb);
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// over blended onto an opaque under.
quint32 Blend(quint32 over, quint32 under) {
    const QColor o = QColor::fromRgba(over);
    const QColor u = QColor::fromRgba(under);
    // An alpha of 0x80 makes a about 0.5, so white over black gives 128 in each channel.
    const double a = o.alphaF();
    return QColor(qRound(o.red() * a + u.red() * (1 - a)),
                  qRound(o.green() * a + u.green() * (1 - a)),
                  qRound(o.blue() * a + u.blue() * (1 - a)))
        .rgba();
}

// The opaque colour behind a control: its own background over its ancestors'; the window's
// dark ground where none is set.
quint32 BackgroundBehind(CControlUI* control) {
    QList<quint32> layers;
    for (CControlUI* c = control; c; c = c->GetParent()) {
        auto* label = static_cast<CLabelUI*>(c->GetInterface(QStringLiteral("Label")));
        const quint32 bk = label ? label->GetShownBkColor() : c->GetBkColor();
        if ((bk >> 24) == 0)
            continue;
        // The walk goes from the control outwards, so prepending leaves the outermost layer first,
        // the order in which they are blended below.
        layers.prepend(bk);
        // An opaque layer hides whatever lies behind it, so further ancestors cannot change the
        // result.
        if ((bk >> 24) == 0xFF)
            break;
    }
    quint32 colour = 0xFF15171C;
    for (quint32 layer : layers)
        colour = Blend(layer, colour);
    return colour;
}

} // namespace

double ContrastRatio(quint32 argb1, quint32 argb2) {
    const double a = Luminance(argb1);
    const double b = Luminance(argb2);
    // The larger luminance goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: black and white give 1.05 / 0.05 = 21, equal colours 1.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QList<LowContrastText> LowContrastTexts(CPaintManagerUI& manager, double minRatio) {
    Layout(manager);
    QList<LowContrastText> low;
    if (CControlUI* root = manager.GetRoot()) {
        root->VisitTree([&](CControlUI* control) {
            auto* label = static_cast<CLabelUI*>(control->GetInterface(QStringLiteral("Label")));
            if (!label || !label->IsVisible() || !label->IsEnabled() ||
                label->GetText().isEmpty() || label->GetPos().isEmpty())
                return;
            const quint32 bk = BackgroundBehind(label);
            // The text colour may be translucent, so it is blended onto its background before the
            // two are compared.
            const quint32 fg = Blend(label->GetShownTextColor(), bk);
            const double ratio = ContrastRatio(fg, bk);
            if (ratio < minRatio)
                low.append({label->GetName(), label->GetText(), fg, bk, ratio});
        });
    }
    return low;
}

bool GrabToPng(CWindowWnd& window, const QString& path) {
    QWidget* widget = window.GetWidget();
    if (!widget)
        return false;
    // The layout is brought up to date first so that the picture shows the controls in their
    // current places.
    window.GetPaintManager()->UpdateLayout();
    return widget->grab().save(path, "PNG");
}

} // namespace velqor::dui::driver
