#pragma once

// Text controls: CLabelUI (one line, aligned, optional markup) and CTextUI (wrapped text).

#include "platform/dui/Control.h"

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

protected:
    void PaintText(QPainter& painter) override;
    // The colour text is drawn in, by state.
    virtual quint32 CurrentTextColor() const;
    void DrawLabelText(QPainter& painter, const QRect& rc, const QString& text);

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
