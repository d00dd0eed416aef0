#pragma once

// Text controls: CLabelUI (one line, aligned, optional markup) and CTextUI (wrapped text).

#include "platform/dui/Control.h"
#include "platform/dui/TextFit.h"

namespace velqor::dui {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    void SetTextColor(quint32 argb);
    quint32 GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(quint32 argb);
    quint32 GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    const QMargins& GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(const QMargins& padding);
    unsigned GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(unsigned style);
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool on = true);

    bool ApplyAttribute(const QString& name, const QString& value) override;

    // The box the text is drawn in, and how the text is shown there at the current size.
    virtual QRect TextRect() const;
    TextFit CurrentFit() const;
    bool IsTextClipped() const { return CurrentFit().clipped; }
    // The width this control needs to show its text on one line in its own font.
    int TextNeededWidth() const;
    // The colours the text is drawn in and on in the control's present state (0: its own
    // background is clear and its parent's shows through).
    quint32 GetShownTextColor() const { return CurrentTextColor(); }
    virtual quint32 GetShownBkColor() const { return m_dwBackColor; }
    // Whether anything is drawn behind the text (a background, border or image in any state).
    virtual bool HasBackdrop() const;
    // A clipped text also shows as a whole in the tooltip.
    QString GetToolTip() const override;

protected:
    void PaintText(QPainter& painter) override;
    QFont OwnFont() const;
    // The colour text is drawn in, by state.
    virtual quint32 CurrentTextColor() const;
    // Draws text fitted into box (the text rectangle, padding already taken off).
    void DrawLabelText(QPainter& painter, const QRect& box, const QString& text);

    quint32 m_dwTextColor = 0;
    quint32 m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    QMargins m_rcTextPadding;
    unsigned m_uTextStyle;
    bool m_bShowHtml = false;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
};

} // namespace velqor::dui
