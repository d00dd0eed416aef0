#pragma once

// CProgressUI (a bar between min and max) and CSliderUI (a progress bar with a thumb).
// A slider raises "movevaluechanged" while dragged, "valuechanged" when released at a new
// value (also for a click on the track and for the arrow keys), then "click" when the button
// is released over the slider, and "showvalue" with wParam = the thumb's left x in window
// coordinates whenever the thumb appears at a new place or shows a new value: after a value
// change by code or user, after a layout change, and when it becomes visible.
// SetValue from code raises no value notification.

#include "platform/dui/Label.h"

namespace velqor::dui {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    virtual void SetValue(int value);
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetForeColor(quint32 argb);

    bool ApplyAttribute(const QString& name, const QString& value) override;

protected:
    void PaintStatusImage(QPainter& painter) override;
    QRect TrackRect() const;
    double Fraction() const;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    bool m_bHorizontal = true;
    quint32 m_dwForeColor = 0xFFE37004;
    quint32 m_dwTrackColor = 0xFF2C313C;
    int m_trackHeight = 0; // 0: the whole control
    QString m_sForeImage;
};

class CSliderUI : public CProgressUI {
public:
    // The thumb drawn without a thumb image.
    static constexpr quint32 kThumbColor = 0xFFF4F5F7;

    CSliderUI();
    ~CSliderUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool IsFocusable() const override { return IsEnabled(); }
    bool IsCaptionDraggable() const override { return false; }
    QRect GetThumbRect() const;
    void SetThumbSize(QSize size);
    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step);
    void SetValue(int value) override;

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) override;
    void DoEvent(TEventUI& event) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;

    // Called by the manager after layout: raises "showvalue" when the thumb moved or appeared.
    void ReportThumbPosition();

protected:
    void PaintStatusImage(QPainter& painter) override;
    int ValueAt(const QPoint& pt) const;

    QSize m_thumbSize{16, 16};
    QString m_sThumbImage;
    int m_nStep = 1;
    bool m_dragging = false;
    int m_valueAtPress = 0;
    int m_lastReportedX = -1;
    bool m_sendMove = true;
};

} // namespace velqor::dui
