/*
 * Declares clickable controls as a chain in which each class derives from the one before, so a
 * check box is also an option, a button and a label. Behaviour is layered by overriding the same
 * virtuals level by level: Activate, the paint hooks, CurrentTextColor and GetInterface. The
 * selection is stored once, in the option's m_bSelected. The check box adds no state and reads and
 * writes its check through IsSelected and Selected.
 */
#pragma once

// Clickable controls: CButtonUI ("click"), COptionUI (selection, optionally in a group:
// "selectchanged") and CCheckBoxUI ("selectchanged" and "checkclick").
//
// Which changes notify: a user's click always notifies. From code, Selected(b) and
// Selected(b, true) notify "selectchanged" once when the state changes; Selected(b, false)
// and SetCheck(b) are silent. An option that its group deselects never notifies.

#include "platform/dui/Label.h"

namespace velqor::dui {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool Activate() override;
    void DoEvent(TEventUI& event) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;
    bool IsCaptionDraggable() const override { return false; }
    // Worked out on each call from the enabled and mouse-enabled states, so a change to either
    // takes effect without a stored flag to keep in step.
    bool IsFocusable() const override { return IsEnabled() && IsMouseEnabled(); }
    bool TakesFocusOnClick() const override { return false; }
    QRect TextRect() const override;
    // Row layout depends on this answer: CContainerUI::ShareRowForText takes spare width only from
    // labels that return false, and leaves the width of the others alone.
    bool HasBackdrop() const override;

    void SetNormalImage(const QString& image);
    void SetHotImage(const QString& image);
    void SetPushedImage(const QString& image);
    void SetForeImage(const QString& image);
    void SetHotBkColor(quint32 argb);
    void SetHotTextColor(quint32 argb);

protected:
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    quint32 CurrentTextColor() const override;
    QRect ForeImageRect() const;

    QString m_sNormalImage;
    QString m_sHotImage;
    QString m_sPushedImage;
    QString m_sDisabledImage;
    QString m_sForeImage;
    QString m_sHotForeImage;
    // Set to 0 x 0 explicitly because a default QSize is -1 x -1.
    QSize m_foreImageSize{0, 0};
    int m_foreImageLeft = -1; // -1: centred
    quint32 m_dwHotBkColor = 0;
    quint32 m_dwPushedBkColor = 0;
    quint32 m_dwDisabledBkColor = 0;
    quint32 m_dwHotTextColor = 0;
    quint32 m_dwPushedTextColor = 0;
};

class COptionUI : public CButtonUI {
public:
    enum class Indicator { None, Check, Radio, Switch };

    COptionUI();
    ~COptionUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool IsSelected() const { return m_bSelected; }
    // Virtual, and also the path CCheckBoxUI::SetCheck takes, so an override sees check box
    // changes as well.
    virtual void Selected(bool selected, bool notify = true);
    const QString& GetGroup() const { return m_sGroupName; }
    void SetGroup(const QString& group);
    void SetSelectedImage(const QString& image);
    void SetSelectedBkColor(quint32 argb);
    void SetSelectedTextColor(quint32 argb);

    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;
    QRect TextRect() const override;
    bool HasBackdrop() const override;
    quint32 GetShownBkColor() const override;

protected:
    void PaintBkColor(QPainter& painter) override;
    void PaintStatusImage(QPainter& painter) override;
    quint32 CurrentTextColor() const override;
    void PaintIndicator(QPainter& painter);
    QRect IndicatorRect() const;

    bool m_bSelected = false;
    QString m_sGroupName;
    QString m_sSelectedImage;
    QString m_sSelectedHotImage;
    QString m_sSelectedForeImage;
    quint32 m_dwSelectedBkColor = 0;
    quint32 m_dwSelectedHotBkColor = 0;
    quint32 m_dwSelectedTextColor = 0;
    Indicator m_indicator = Indicator::None;
};

class CCheckBoxUI : public COptionUI {
public:
    CCheckBoxUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool GetCheck() const { return IsSelected(); }
    // The default for notify is the opposite of the one in Selected, so SetCheck(true) and
    // Selected(true) on the same check box differ in whether listeners hear of it.
    void SetCheck(bool check, bool notify = false) { Selected(check, notify); }
    bool Activate() override;
};

} // namespace velqor::dui
