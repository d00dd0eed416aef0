/*
 * Lets the user pick a colour with the mouse, held as hue, saturation and value and turned into
 * RGB only when asked for or painted. A button press decides whether the drag belongs to the field
 * or the hue bar, and PickAt then maps each pointer position to that part alone, even when the
 * pointer leaves it. DoPaint places the markers with the inverse of PickAt's mapping and keeps the
 * field as an image between paints.
 */
#include "platform/dui/ColorPalette.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace velqor::dui {

QString CColorPaletteUI::GetClass() const {
    return QStringLiteral("ColorPaletteUI");
}

void* CColorPaletteUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ColorPalette"))
        return this;
    return CControlUI::GetInterface(name);
}

quint32 CColorPaletteUI::GetSelectColor() const {
    return QColor::fromHsvF(m_hue, m_saturation, m_value).rgb() | 0xFF000000u;
}

void CColorPaletteUI::SetSelectColor(quint32 argb) {
    const QColor c = QColor::fromRgb(argb | 0xFF000000u);
    float h = 0, s = 0, v = 0;
    c.getHsvF(&h, &s, &v);
    // Qt reports hue -1 for greys. Keeping the old hue leaves the field's colour alone: 0xFF808080
    // sets saturation 0 and value about 0.5 but does not turn the field red.
    if (h >= 0)
        m_hue = h;
    m_saturation = s;
    m_value = v;
    Invalidate();
}

QRect CColorPaletteUI::FieldRect() const {
    QRect r = m_rcItem;
    // QRect's bottom is inclusive. In an item with rows 0 to 99 and a bar of 12, the field ends at
    // row 79 and the bar covers 88 to 99, so 8 rows lie between.
    r.setBottom(m_rcItem.bottom() - m_barHeight - 8);
    return r;
}

QRect CColorPaletteUI::HueRect() const {
    return QRect(m_rcItem.left(), m_rcItem.bottom() - m_barHeight + 1, m_rcItem.width(),
                 m_barHeight);
}

void CColorPaletteUI::PickAt(const QPoint& pt) {
    if (m_drag == Drag::Field) {
        const QRect f = FieldRect();
        // Dividing by width - 1 makes the last pixel give exactly 1: in a field 101 wide, offset
        // 50 gives 0.5 and offset 100 gives 1. qMax avoids dividing by zero at width 1.
        m_saturation = qBound(0.0f, float(pt.x() - f.left()) / qMax(1, f.width() - 1), 1.0f);
        m_value = 1.0f - qBound(0.0f, float(pt.y() - f.top()) / qMax(1, f.height() - 1), 1.0f);
    } else if (m_drag == Drag::Hue) {
        const QRect h = HueRect();
        // Stops short of 1 because hue 1 is the same red as hue 0.
        m_hue = qBound(0.0f, float(pt.x() - h.left()) / qMax(1, h.width() - 1), 0.999f);
    }
    Invalidate();
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        CControlUI::DoEvent(event);
        if (!IsEnabled())
            return;
        // The bar can be grabbed up to 4 pixels above its top. A press anywhere else, the rest of
        // the gap included, drags the field.
        m_drag = HueRect().adjusted(0, -4, 0, 0).contains(event.ptMouse) ? Drag::Hue : Drag::Field;
        PickAt(event.ptMouse);
        Notify(DUI_MSGTYPE_COLORCHANGED);
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_drag != Drag::None) {
            PickAt(event.ptMouse);
            Notify(DUI_MSGTYPE_COLORCHANGED);
        }
        return;
    case UIEVENT_BUTTONUP:
        CControlUI::DoEvent(event);
        if (m_drag != Drag::None) {
            // Cleared before the notification, so listeners run with the drag already over.
            m_drag = Drag::None;
            Notify(DUI_MSGTYPE_COLORCHANGEDBUTTONUP);
        }
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CColorPaletteUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!dirty.intersects(m_rcItem))
        return;
    const QRect f = FieldRect();
    // The per-pixel fill runs only when the size or hue changes; a new saturation or value just
    // moves the marker.
    if (m_field.size() != f.size() || m_fieldHue != m_hue) {
        m_field = QImage(f.size(), QImage::Format_RGB32);
        for (int y = 0; y < f.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
            const float v = 1.0f - float(y) / qMax(1, f.height() - 1);
            for (int x = 0; x < f.width(); ++x)
                line[x] = QColor::fromHsvF(m_hue, float(x) / qMax(1, f.width() - 1), v).rgb();
        }
        m_fieldHue = m_hue;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(f), 6, 6);
    painter.setClipPath(clip);
    painter.drawImage(f.topLeft(), m_field);
    painter.setClipping(false);
    const QRect h = HueRect();
    QLinearGradient hue(h.topLeft(), h.topRight());
    // Stops at each sixth of the hue circle suffice, since RGB changes linearly between them.
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsvF(qMin(i / 6.0, 0.999), 1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hue);
    painter.drawRoundedRect(QRectF(h), h.height() / 2.0, h.height() / 2.0);
    // Markers.
    const QPointF mark(f.left() + m_saturation * (f.width() - 1),
                       f.top() + (1.0f - m_value) * (f.height() - 1));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(mark, 6, 6);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter.drawEllipse(mark, 7.5, 7.5);
    const QPointF hueMark(h.left() + m_hue * (h.width() - 1), h.center().y() + 0.5);
    painter.setBrush(QColor::fromHsvF(m_hue, 1, 1));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(hueMark, h.height() / 2.0 + 1, h.height() / 2.0 + 1);
    painter.restore();
}

bool CColorPaletteUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("barheight")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        m_barHeight = *v;
        return true;
    }
    if (name == QLatin1String("selectcolor")) {
        const auto c = ParseColor(value);
        if (!c)
            return false;
        SetSelectColor(*c);
        return true;
    }
    return CControlUI::ApplyAttribute(name, value);
}

} // namespace velqor::dui
