/*
 * Draws text inside a padded box and works out its colour, font and fit from the control's state.
 * Colours left at 0 fall back to the manager's defaults, or to fixed ones without a manager.
 * FitText is the common measure: painting uses it for the font and wrapping, and the tooltip uses
 * it to decide whether the full text must be shown there. Nothing measured is kept, so the result
 * follows each change of text, font or size.
 */
#include "platform/dui/Label.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Markup.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

namespace velqor::dui {

CLabelUI::CLabelUI()
    : m_uTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS) {}

QString CLabelUI::GetClass() const {
    return QStringLiteral("LabelUI");
}

void* CLabelUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Label"))
        return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextColor(quint32 argb) {
    m_dwTextColor = argb;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(quint32 argb) {
    m_dwDisabledTextColor = argb;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(const QMargins& padding) {
    m_rcTextPadding = padding;
    Invalidate();
}

void CLabelUI::SetTextStyle(unsigned style) {
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool on) {
    m_bShowHtml = on;
    Invalidate();
}

// 0 means "not set". A disabled label skips m_dwTextColor entirely: without its own disabled
// colour it takes the manager's disabled default, not a shade of its normal colour.
quint32 CLabelUI::CurrentTextColor() const {
    if (!IsEnabled()) {
        if (m_dwDisabledTextColor != 0)
            return m_dwDisabledTextColor;
        return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF6B7080;
    }
    if (m_dwTextColor != 0)
        return m_dwTextColor;
    return m_pManager ? m_pManager->GetDefaultFontColor() : 0xFFE6E8EE;
}

QFont CLabelUI::OwnFont() const {
    return m_pManager ? m_pManager->GetFont(m_iFont) : CPaintManagerUI::DefaultFont();
}

QRect CLabelUI::TextRect() const {
    return m_rcItem.marginsRemoved(m_rcTextPadding);
}

TextFit CLabelUI::CurrentFit() const {
    return FitText(GetText(), OwnFont(), TextRect(), m_uTextStyle, m_bShowHtml);
}

// Adds to the text width the larger of padding and minimum margin on each side. On a drawn
// background, a text 50 wide with padding 2 left and 12 right needs 50 + 8 + 12 = 70. Markup is
// measured by its visible text, without the tags.
int CLabelUI::TextNeededWidth() const {
    const QString text = GetText();
    if (text.isEmpty())
        return 0;
    // A text on a drawn background keeps some room to its edges.
    const QRect box = TextRect();
    const int margin = HasBackdrop() ? 8 : 1;
    const int left = qMax(box.left() - m_rcItem.left(), margin);
    const int right = qMax(m_rcItem.right() - box.right(), margin);
    return TextWidth(m_bShowHtml ? MarkupPlainText(text) : text, OwnFont()) + left + right;
}

bool CLabelUI::HasBackdrop() const {
    return m_dwBackColor != 0 || m_dwBorderColor != 0 || !m_sBkImage.isEmpty();
}

// A hidden or not yet placed label keeps its own tip, since there is no box to judge the fit by.
// For a clipped text the full text comes first and the own tip follows on a new line, unless both
// are the same.
QString CLabelUI::GetToolTip() const {
    const QString own = CControlUI::GetToolTip();
    if (!IsVisible() || m_rcItem.isEmpty() || !IsTextClipped())
        return own;
    const QString text = m_bShowHtml ? MarkupPlainText(GetText()) : GetText();
    if (own.isEmpty() || own == text)
        return text;
    return text + QLatin1Char('\n') + own;
}

void CLabelUI::DrawLabelText(QPainter& painter, const QRect& box, const QString& text) {
    if (text.isEmpty())
        return;
    // Markup is left to DrawText and does not take part in the fitting below.
    if (m_bShowHtml) {
        DrawText(painter, m_pManager, box, text, CurrentTextColor(), m_iFont, m_uTextStyle, true);
        return;
    }
    const TextFit fit = FitText(text, OwnFont(), box, m_uTextStyle, false);
    // The fit changes a local copy, so a label that wraps at one size goes back to one line when
    // it grows.
    unsigned style = m_uTextStyle;
    if (fit.wrap)
        style = (style & ~DT_SINGLELINE) | DT_WORDBREAK;
    // A text measured to fit is drawn whole; the elision's own measure rounds differently.
    if (!fit.clipped)
        style &= ~DT_END_ELLIPSIS;
    DrawPlainText(painter, box, text, CurrentTextColor(), fit.font, style);
}

void CLabelUI::PaintText(QPainter& painter) {
    DrawLabelText(painter, TextRect(), GetText());
}

bool CLabelUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("textcolor") || name == QLatin1String("disabledtextcolor")) {
        return AssignColor(
            value, (name == QLatin1String("textcolor") ? m_dwTextColor : m_dwDisabledTextColor));
    } else if (name == QLatin1String("font")) {
        return AssignInt(value, m_iFont);
    } else if (name == QLatin1String("textpadding")) {
        return AssignFour(value, m_rcTextPadding);
    } else if (name == QLatin1String("align")) {
        // Left has no flag of its own: it is what remains when both bits are cleared. Clearing
        // first also lets a later attribute override an earlier one.
        m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (value == QLatin1String("center"))
            m_uTextStyle |= DT_CENTER;
        else if (value == QLatin1String("right"))
            m_uTextStyle |= DT_RIGHT;
        else if (value != QLatin1String("left"))
            return false;
    } else if (name == QLatin1String("valign")) {
        // Top works like left above, as the absence of both bits.
        m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        if (value == QLatin1String("vcenter") || value == QLatin1String("center"))
            m_uTextStyle |= DT_VCENTER;
        else if (value == QLatin1String("bottom"))
            m_uTextStyle |= DT_BOTTOM;
        else if (value != QLatin1String("top"))
            return false;
    } else if (name == QLatin1String("showhtml")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        m_bShowHtml = *b;
    } else if (name == QLatin1String("endellipsis")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        m_uTextStyle = *b ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS);
    } else if (name == QLatin1String("multiline")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        // The two flags exclude each other, so each branch sets one and clears the other.
        if (*b)
            m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else
            m_uTextStyle = (m_uTextStyle | DT_SINGLELINE) & ~DT_WORDBREAK;
    } else {
        return CControlUI::ApplyAttribute(name, value);
    }
    return true;
}

CTextUI::CTextUI() {
    // Replaces the label's style completely: text wraps from the top and carries no ellipsis flag.
    m_uTextStyle = DT_WORDBREAK | DT_TOP;
}

QString CTextUI::GetClass() const {
    return QStringLiteral("TextUI");
}

void* CTextUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Text"))
        return this;
    return CLabelUI::GetInterface(name);
}

} // namespace velqor::dui
