/*
 * Holds the text, length limit and selection of an edit control and draws them while the control
 * has no focus. Gaining the focus calls the manager's BeginNativeEdit, and losing it calls
 * EndNativeEdit. Typing comes back through OnUserEdited and OnUserReturn, which raise the
 * notifications. SetText and SetSel on a focused edit call BeginNativeEdit again, so the line edit
 * picks up the new state.
 */
#include "platform/dui/Edit.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

#include <QPainter>

namespace velqor::dui {

CEditUI::CEditUI() {
    // Unlike a plain label, an edit has no DT_END_ELLIPSIS, so text that is too long is not
    // shortened with dots.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
    m_rcTextPadding = QMargins(8, 0, 8, 0);
}

QString CEditUI::GetClass() const {
    return QStringLiteral("EditUI");
}

void* CEditUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Edit"))
        return this;
    return CLabelUI::GetInterface(name);
}

void CEditUI::SetText(const QString& text) {
    // A limit of 0 or less means no limit. With a limit of 4, "abcdef" is stored as "abcd" and the
    // caret goes to 4.
    const QString limited = m_iMaxChar > 0 ? text.left(m_iMaxChar) : text;
    m_selStart = m_selEnd = static_cast<int>(limited.size());
    CLabelUI::SetText(limited);
    if (m_pManager && m_bFocused)
        m_pManager->BeginNativeEdit(this);
}

void CEditUI::SetMaxChar(int count) {
    // The present text is not cut; the limit applies at the next SetText or when the line edit is
    // next set up.
    m_iMaxChar = count;
}

void CEditUI::SetReadOnly(bool on) {
    m_bReadOnly = on;
}

void CEditUI::SetSel(int start, int end) {
    const int size = static_cast<int>(m_sText.size());
    m_selStart = qBound(0, start, size);
    // A negative end means the end of the text. For "hello", (0, -1) selects 0 to 5 and (2, 99)
    // selects 2 to 5.
    m_selEnd = end < 0 ? size : qBound(0, end, size);
    if (m_pManager && m_bFocused)
        m_pManager->BeginNativeEdit(this);
}

void CEditUI::OnUserEdited(const QString& text) {
    if (text == m_sText)
        return;
    // Stored directly, not through SetText, which would call BeginNativeEdit in the middle of
    // typing and make a rich edit notify twice.
    m_sText = text;
    m_selStart = m_selEnd = static_cast<int>(text.size());
    Notify(DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::OnUserReturn() {
    Notify(DUI_MSGTYPE_RETURN);
}

void CEditUI::DoEvent(TEventUI& event) {
    CLabelUI::DoEvent(event);
    if (!m_pManager)
        return;
    if (event.Type == UIEVENT_SETFOCUS)
        m_pManager->BeginNativeEdit(this);
    else if (event.Type == UIEVENT_KILLFOCUS)
        m_pManager->EndNativeEdit(this);
}

void CEditUI::PaintBkColor(QPainter& painter) {
    CLabelUI::PaintBkColor(painter);
}

void CEditUI::PaintText(QPainter& painter) {
    if (m_bFocused)
        return; // the line edit shows the text
    QString text = m_sText;
    if (text.isEmpty() && !m_sPrompt.isEmpty()) {
        DrawText(painter, m_pManager, m_rcItem.marginsRemoved(m_rcTextPadding), m_sPrompt,
                 0xFF6B7080, m_iFont, m_uTextStyle, false);
        return;
    }
    // One bullet per UTF-16 unit; m_sText itself stays readable to code.
    if (m_bPassword)
        text = QString(text.size(), QChar(0x2022));
    DrawText(painter, m_pManager, m_rcItem.marginsRemoved(m_rcTextPadding), text,
             CurrentTextColor(), m_iFont, m_uTextStyle, false);
}

bool CEditUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("maxchar")) {
        return AssignInt(value, m_iMaxChar);
    } else if (name == QLatin1String("readonly")) {
        return AssignBool(value, m_bReadOnly);
    } else if (name == QLatin1String("password")) {
        return AssignBool(value, m_bPassword);
    } else if (name == QLatin1String("numberonly")) {
        return AssignBool(value, m_bNumberOnly);
    } else if (name == QLatin1String("prompttext")) {
        m_sPrompt = value;
    } else {
        return CLabelUI::ApplyAttribute(name, value);
    }
    return true;
}

QString CRichEditUI::GetClass() const {
    return QStringLiteral("RichEditUI");
}

void* CRichEditUI::GetInterface(const QString& name) {
    if (name == QLatin1String("RichEdit"))
        return this;
    return CEditUI::GetInterface(name);
}

void CRichEditUI::SetText(const QString& text) {
    // Compared before the base call, which overwrites m_sText.
    const bool changed = text != m_sText;
    CEditUI::SetText(text);
    if (changed)
        Notify(DUI_MSGTYPE_TEXTCHANGED);
}

} // namespace velqor::dui
