/*
 * Adds a caption to the slider, painted in the text pass within the thumb's rectangle. The string
 * is held here, and GetText and SetText work on it without calling the base class.
 */
#include "ui/controls/SliderText.h"

#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

namespace velqor {

QString CSliderTextUI::GetClass() const {
    return QStringLiteral("SliderTextUI");
}

void* CSliderTextUI::GetInterface(const QString& name) {
    if (name.compare(u"SliderText", Qt::CaseInsensitive) == 0)
        return this;
    return CSliderUI::GetInterface(name);
}

QString CSliderTextUI::GetText() const {
    return text_;
}

void CSliderTextUI::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    Invalidate();
}

void CSliderTextUI::PaintText(QPainter& painter) {
    if (m_pManager) {
        // Zero counts as not set. The manager's default is stored at the first paint, so a default
        // changed later is not picked up.
        if (m_dwTextColor == 0)
            m_dwTextColor = m_pManager->GetDefaultFontColor();
        if (m_dwDisabledTextColor == 0)
            m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
    }
    if (text_.isEmpty())
        return;
    // The rectangle is taken afresh at each paint, so the text follows the thumb.
    const QRect rc = GetThumbRect().marginsRemoved(m_rcTextPadding);
    dui::DrawText(painter, m_pManager, rc, text_,
                  IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont, m_uTextStyle,
                  m_bShowHtml);
}

dui::CControlUI* CreateSliderTextUI() {
    return new CSliderTextUI;
}

} // namespace velqor
