/*
 * Connects a Qt widget to the control tree of one window. Paint, mouse, wheel, key and tooltip
 * events are forwarded to the paint manager, while Escape and closing go to the window object. One
 * QLineEdit is created on first use and then moved from edit to edit, with m_editing naming the
 * control it serves at the moment. The window calls Detach before destroying the widget; from then
 * on the null pointers turn late events into no-ops or plain Qt handling.
 */
#include "platform/dui/HostWidget.h"

#include "platform/dui/Edit.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"
#include "platform/dui/Window.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QWindow>

namespace velqor::dui {

DuiHostWidget::DuiHostWidget(CWindowWnd* window, CPaintManagerUI* manager, QWidget* parent,
                             Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_window(window)
    , m_manager(manager) {
    // Without tracking, Qt reports moves only while a button is held, and hover states would not
    // follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

DuiHostWidget::~DuiHostWidget() = default;

void DuiHostWidget::Detach() {
    m_window = nullptr;
    m_manager = nullptr;
    m_editing = nullptr;
}

// Sets up the shared line edit from the control's present state and gives it the keyboard. It can
// be called again for the same edit to refresh it after a change from code.
void DuiHostWidget::ShowLineEdit(CEditUI* edit) {
    if (!edit || !m_manager)
        return;
    if (!m_lineEdit) {
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setFrame(false);
        m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
        // textEdited fires for user input but not for setText, so filling the line below does not
        // come back as an edit. The lambdas look at m_editing at call time, because the line
        // serves different controls over its life.
        connect(m_lineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_editing)
                m_editing->OnUserEdited(text);
        });
        connect(m_lineEdit, &QLineEdit::returnPressed, this, [this] {
            if (m_editing)
                m_editing->OnUserReturn();
        });
    }
    m_editing = edit;
    const QMargins pad = edit->GetTextPadding();
    // Only the left and right padding count; top and bottom give up one pixel each. A control at x
    // 10, 100 wide, with padding 8 on both sides gets a line at x 18, 84 wide.
    m_lineEdit->setGeometry(edit->GetPos().adjusted(pad.left(), 1, -pad.right(), -1));
    m_lineEdit->setFont(m_manager->GetFont(edit->GetFont()));
    const quint32 color =
        edit->GetTextColor() ? edit->GetTextColor() : m_manager->GetDefaultFontColor();
    m_lineEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; "
                                             "selection-background-color: #E37004; }")
                                  .arg(ToQColor(color).name(QColor::HexArgb)));
    // Set before the text, since QLineEdit cuts its text to this length. 32767 is Qt's own default
    // and stands for "no limit" here.
    m_lineEdit->setMaxLength(edit->GetMaxChar() > 0 ? edit->GetMaxChar() : 32767);
    m_lineEdit->setEchoMode(edit->IsPasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
    m_lineEdit->setReadOnly(edit->IsReadOnly());
    // The pattern also accepts an empty text, so the user can clear the field.
    if (edit->IsNumberOnly())
        m_lineEdit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), m_lineEdit));
    else
        m_lineEdit->setValidator(nullptr);
    m_lineEdit->setAlignment((edit->GetTextStyle() & DT_CENTER) ? Qt::AlignCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
    // An equal text is left alone, because setText would drop the undo history and move the
    // cursor.
    if (m_lineEdit->text() != edit->GetTextSource())
        m_lineEdit->setText(edit->GetTextSource());
    // QLineEdit takes a start and a length: a selection from 2 to 5 becomes (2, 3). An empty one
    // is placed as a cursor position instead.
    m_lineEdit->setSelection(edit->GetSelStart(), edit->GetSelEnd() - edit->GetSelStart());
    if (edit->GetSelStart() == edit->GetSelEnd())
        m_lineEdit->setCursorPosition(edit->GetSelEnd());
    m_lineEdit->show();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void DuiHostWidget::HideLineEdit(CEditUI* edit) {
    // Null hides the line for whichever edit has it. A call for another edit is ignored, so an
    // edit that loses the focus late cannot close the line already moved to its successor.
    if (!m_lineEdit || (edit && edit != m_editing))
        return;
    m_editing = nullptr;
    // Take the keyboard first: hiding a focused child would pass the focus on by itself.
    setFocus(Qt::OtherFocusReason);
    m_lineEdit->hide();
}

void DuiHostWidget::ForgetEdit(const void* control) {
    // Compares addresses and calls nothing on the control, which may be partly destroyed. The cast
    // makes both sides point to the CControlUI part, so callers must pass that address.
    if (m_lineEdit && m_editing &&
        static_cast<const void*>(static_cast<CControlUI*>(m_editing)) == control) {
        m_editing = nullptr;
        setFocus(Qt::OtherFocusReason);
        m_lineEdit->hide();
    }
}

void DuiHostWidget::paintEvent(QPaintEvent* event) {
    if (!m_manager)
        return;
    QPainter painter(this);
    m_manager->Paint(painter, event->rect());
}

void DuiHostWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_manager)
        m_manager->NeedUpdate();
}

void DuiHostWidget::mouseMoveEvent(QMouseEvent* event) {
    // Reached only in the fallback drag that Press starts; the tree gets no moves meanwhile.
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    if (m_manager)
        m_manager->OnMouseMove(event->position().toPoint());
}

void DuiHostWidget::Press(QMouseEvent* event, bool doubleClick) {
    if (!m_manager)
        return;
    // The manager sees the press first and answers whether it should drag the window. A
    // full-screen window stays where it is.
    const bool drag =
        m_manager->OnButtonDown(event->position().toPoint(), event->button(), doubleClick);
    if (!drag || isFullScreen())
        return;
    QWindow* handle = windowHandle();
    // When the window system takes over the move, m_dragging must stay false, because the release
    // may never arrive here to clear it.
    if (handle && handle->startSystemMove())
        return;
    m_dragging = true;
    // With the cursor at (500, 300) and the frame at (400, 280) the offset is (100, 20); moving
    // the cursor to (510, 300) puts the frame at (410, 280).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void DuiHostWidget::mousePressEvent(QMouseEvent* event) {
    Press(event, false);
}

void DuiHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(event, true);
}

void DuiHostWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The release that ends a drag is not passed on as a click.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    if (m_manager)
        m_manager->OnButtonUp(event->position().toPoint(), event->button());
}

void DuiHostWidget::wheelEvent(QWheelEvent* event) {
    if (m_manager)
        m_manager->OnWheel(event->position().toPoint(), event->angleDelta().y());
}

void DuiHostWidget::keyPressEvent(QKeyEvent* event) {
    // The window gets Escape first; if OnEscape returns false, the key goes on to the tree like
    // any other.
    if (event->key() == Qt::Key_Escape && m_window && m_window->OnEscape())
        return;
    if (m_manager)
        m_manager->OnKeyDown(event->key());
}

void DuiHostWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_manager)
        m_manager->OnMouseLeave();
}

void DuiHostWidget::closeEvent(QCloseEvent* event) {
    // A popup is closed by Qt on an outside click: let it go and end the window.
    if (m_window && m_window->IsPopupWindow())
        event->accept();
    else
        event->ignore();
    // Other windows refuse Qt's close above, so it is the window object, not Qt, that decides when
    // the widget goes.
    if (m_window)
        m_window->Close(0);
}

// Tab moves through the controls of the tree, which Qt does not know. A child widget passes the
// request up to its parent, so Tab inside the line edit arrives here too. Returning true keeps Qt
// from moving the focus itself.
bool DuiHostWidget::focusNextPrevChild(bool next) {
    if (!m_manager)
        return QWidget::focusNextPrevChild(next);
    m_manager->MoveFocus(next);
    return true;
}

bool DuiHostWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_manager) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = m_manager->ToolTipAt(help->pos());
        // An empty tip hides the one still showing from a neighbouring control.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace velqor::dui
