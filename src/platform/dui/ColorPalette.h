#pragma once

// CColorPaletteUI: a saturation/brightness field over a hue bar. Dragging raises
// "colorchanged"; releasing raises "colorchangedbuttonup". SetSelectColor is silent.

#include "platform/dui/Control.h"

#include <QImage>

namespace velqor::dui {

class CColorPaletteUI : public CControlUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // Opaque 0xAARRGGBB.
    quint32 GetSelectColor() const;
    void SetSelectColor(quint32 argb);

    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const QRect& dirty) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;
    bool IsCaptionDraggable() const override { return false; }

private:
    QRect FieldRect() const;
    QRect HueRect() const;
    void PickAt(const QPoint& pt);

    float m_hue = 0.0f;        // 0…1
    float m_saturation = 1.0f; // 0…1
    float m_value = 1.0f;      // 0…1
    int m_barHeight = 12;
    enum class Drag { None, Field, Hue } m_drag = Drag::None;
    QImage m_field;
    float m_fieldHue = -1.0f;
};

} // namespace velqor::dui
