/*
 * Shows a value as a filled bar and, for the slider, lets the user change it by mouse or arrow
 * keys. Fraction turns the value into a share from 0 to 1, which places the fill and the thumb,
 * and ValueAt goes the other way from a mouse position to a value. A press starts a drag and
 * remembers the value, moves update it, and the release decides whether a final change is
 * reported. Thumb positions are reported separately, after layout, by comparing with the last
 * reported x.
 */
#include "platform/dui/Slider.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

#include <QPainter>

namespace velqor::dui {

CProgressUI::CProgressUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

QString CProgressUI::GetClass() const {
    return QStringLiteral("ProgressUI");
}

void* CProgressUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Progress"))
        return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int min) {
    m_nMin = min;
    Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
    m_nMax = max;
    Invalidate();
}

// Stores the value as given, even outside the range; Fraction limits it when it is drawn.
void CProgressUI::SetValue(int value) {
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeColor(quint32 argb) {
    m_dwForeColor = argb;
    Invalidate();
}

// With a range of 0 to 100, a value of 25 gives 0.25. An empty or reversed range would divide by
// zero or turn the sign, so it counts as full once the value reaches the maximum and as empty
// below it.
double CProgressUI::Fraction() const {
    if (m_nMax <= m_nMin)
        return m_nValue >= m_nMax ? 1.0 : 0.0;
    return qBound(0.0, double(m_nValue - m_nMin) / double(m_nMax - m_nMin), 1.0);
}

QRect CProgressUI::TrackRect() const {
    if (m_trackHeight <= 0 || m_trackHeight >= m_rcItem.height())
        return m_rcItem;
    QRect r = m_rcItem;
    // Moving the top keeps the bottom edge, so the height has to be set afterwards. For a control
    // 20 high at y 0 and a track of 4, the centre is 9 and the track covers rows 7 to 10.
    r.setTop(m_rcItem.center().y() - m_trackHeight / 2);
    r.setHeight(m_trackHeight);
    return r;
}

void CProgressUI::PaintStatusImage(QPainter& painter) {
    const QRect track = TrackRect();
    const qreal radius = m_nBorderRound > 0 ? m_nBorderRound : track.height() / 2.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // A background colour that is not fully transparent takes the place of the track, which is
    // then not drawn.
    if ((m_dwTrackColor >> 24) != 0 && (m_dwBackColor >> 24) == 0) {
        painter.setBrush(ToQColor(m_dwTrackColor));
        painter.drawRoundedRect(QRectF(track), radius, radius);
    }
    QRectF fill(track);
    if (m_bHorizontal)
        fill.setWidth(track.width() * Fraction());
    else
        fill.setTop(track.bottom() + 1 - track.height() * Fraction());
    if (!fill.isEmpty()) {
        if (!m_sForeImage.isEmpty()) {
            // The image is laid out over the whole track and the clip reveals part of it, so it is
            // not squeezed as the value changes.
            painter.setClipRect(fill);
            DrawImage(painter, m_sForeImage, track);
        } else {
            QColor fore = ToQColor(m_dwForeColor);
            if (!IsEnabled())
                fore.setAlpha(90);
            painter.setBrush(fore);
            painter.drawRoundedRect(fill, qMin(radius, fill.width() / 2), radius);
        }
    }
    painter.restore();
}

bool CProgressUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("min") || name == QLatin1String("max") ||
        name == QLatin1String("value") || name == QLatin1String("trackheight")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        // The fields are set directly, without limiting the value to the range, so min, max and
        // value may come in any order. Text that cannot be parsed has already returned false and
        // changed nothing.
        if (name == QLatin1String("min"))
            m_nMin = *v;
        else if (name == QLatin1String("max"))
            m_nMax = *v;
        else if (name == QLatin1String("value"))
            m_nValue = *v;
        else
            m_trackHeight = *v;
    } else if (name == QLatin1String("hor")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        m_bHorizontal = *b;
    } else if (name == QLatin1String("forecolor") || name == QLatin1String("trackcolor")) {
        return AssignColor(value,
                           (name == QLatin1String("forecolor") ? m_dwForeColor : m_dwTrackColor));
    } else if (name == QLatin1String("foreimage")) {
        m_sForeImage = value;
    } else {
        return CLabelUI::ApplyAttribute(name, value);
    }
    return true;
}

// ---- slider ----

CSliderUI::CSliderUI() {
    m_trackHeight = 4;
}

CSliderUI::~CSliderUI() = default;

QString CSliderUI::GetClass() const {
    return QStringLiteral("SliderUI");
}

void* CSliderUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Slider"))
        return this;
    return CProgressUI::GetInterface(name);
}

void CSliderUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CProgressUI::SetManager(manager, parent, init);
    if (manager)
        manager->RegisterSlider(this);
}

QRect CSliderUI::GetThumbRect() const {
    const int w = m_thumbSize.width();
    const int h = m_thumbSize.height();
    // The thumb stays inside the control, so its left edge travels the width less its own: 116
    // wide with a 16 wide thumb gives 100 pixels, and a share of 0.25 puts it 25 from the left. A
    // control narrower than the thumb gives no travel.
    const int travel = qMax(0, m_rcItem.width() - w);
    const int x = m_rcItem.left() + static_cast<int>(travel * Fraction() + 0.5);
    return QRect(x, m_rcItem.center().y() - h / 2, w, h);
}

void CSliderUI::SetThumbSize(QSize size) {
    m_thumbSize = size;
    Invalidate();
}

void CSliderUI::SetChangeStep(int step) {
    // A step of 0 would make the arrow keys do nothing, and a negative one would reverse them.
    m_nStep = qMax(1, step);
}

void CSliderUI::SetValue(int value) {
    const int old = m_nValue;
    // The ends are sorted first because qBound needs its lower limit first, and min may be set
    // above max.
    CProgressUI::SetValue(qBound(qMin(m_nMin, m_nMax), value, qMax(m_nMin, m_nMax)));
    // A new value is reported at the next layout even when the thumb keeps its pixel.
    if (m_nValue != old)
        m_lastReportedX = -1;
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// Half the thumb is taken off so that its centre lands under the pointer. At x 58 in a control 116
// wide at x 0 with a 16 wide thumb, (58 - 8) / 100 gives 0.5, or 50 in a range of 0 to 100. A
// travel of at least 1 avoids dividing by zero.
int CSliderUI::ValueAt(const QPoint& pt) const {
    const int w = m_thumbSize.width();
    const int travel = qMax(1, m_rcItem.width() - w);
    const double f = qBound(0.0, double(pt.x() - m_rcItem.left() - w / 2) / travel, 1.0);
    int value = m_nMin + static_cast<int>(f * (m_nMax - m_nMin) + 0.5);
    if (m_nStep > 1)
        value = m_nMin + (value - m_nMin + m_nStep / 2) / m_nStep * m_nStep;
    return qBound(qMin(m_nMin, m_nMax), value, qMax(m_nMin, m_nMax));
}

void CSliderUI::ReportThumbPosition() {
    if (!IsVisible()) {
        // Forgetting the position makes the slider report again when it is next shown, even at the
        // same place.
        m_lastReportedX = -1;
        return;
    }
    const int x = GetThumbRect().left();
    // An empty rectangle means there is no usable position yet; nothing is remembered, so a later
    // layout still reports.
    if (x == m_lastReportedX || m_rcItem.isEmpty())
        return;
    m_lastReportedX = x;
    Notify(DUI_MSGTYPE_SHOWVALUE, static_cast<WPARAM>(x));
}

void CSliderUI::DoEvent(TEventUI& event) {
    if (!IsEnabled()) {
        CProgressUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    // The second press of a double click arrives as this event, so it has to start a drag as well.
    case UIEVENT_DBLCLICK:
        CProgressUI::DoEvent(event);
        m_dragging = true;
        // Taken before the jump below, so that a plain click on the track counts as a change at
        // release.
        m_valueAtPress = m_nValue;
        // A press on the thumb keeps the value, even off its centre; a press beside it jumps there
        // at once.
        if (!GetThumbRect().contains(event.ptMouse)) {
            const int v = ValueAt(event.ptMouse);
            if (v != m_nValue) {
                SetValue(v);
                Notify(DUI_MSGTYPE_VALUECHANGED_MOVE);
            }
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_dragging) {
            const int v = ValueAt(event.ptMouse);
            if (v != m_nValue) {
                SetValue(v);
                Notify(DUI_MSGTYPE_VALUECHANGED_MOVE);
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        CProgressUI::DoEvent(event);
        if (m_dragging) {
            m_dragging = false;
            // A drag that ends back at its starting value raises no final change, though its moves
            // were reported.
            if (m_nValue != m_valueAtPress)
                Notify(DUI_MSGTYPE_VALUECHANGED);
            if (m_rcItem.contains(event.ptMouse))
                Notify(DUI_MSGTYPE_CLICK);
        }
        return;
    case UIEVENT_KEYDOWN: {
        int v = m_nValue;
        if (event.key == Qt::Key_Left || event.key == Qt::Key_Down)
            v -= m_nStep;
        else if (event.key == Qt::Key_Right || event.key == Qt::Key_Up)
            v += m_nStep;
        else
            return;
        // Limited before the comparison, so a key press at the end of the range raises nothing.
        v = qBound(qMin(m_nMin, m_nMax), v, qMax(m_nMin, m_nMax));
        if (v != m_nValue) {
            SetValue(v);
            Notify(DUI_MSGTYPE_VALUECHANGED);
        }
        return;
    }
    default:
        CProgressUI::DoEvent(event);
    }
}

void CSliderUI::PaintStatusImage(QPainter& painter) {
    const QRect track = TrackRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(m_dwTrackColor));
    const qreal radius = track.height() / 2.0;
    painter.drawRoundedRect(QRectF(track), radius, radius);
    const QRect thumb = GetThumbRect();
    QRectF fill(track);
    // The fill ends at the thumb's centre rather than at the exact share, so the two meet along
    // the whole travel. At the minimum, a 16 wide thumb at x 0 still has fill up to 7 beneath it.
    fill.setRight(thumb.center().x());
    QColor fore = ToQColor(m_dwForeColor);
    if (!IsEnabled())
        fore.setAlpha(90);
    painter.setBrush(fore);
    if (fill.width() > 0)
        painter.drawRoundedRect(fill, radius, radius);
    if (!m_sThumbImage.isEmpty()) {
        DrawImage(painter, m_sThumbImage, thumb);
    } else {
        // The pen is centred on the outline, so half its width falls outside; the inset of 1 keeps
        // the 2 pixel ring within the thumb.
        const QRectF t = QRectF(thumb).adjusted(1, 1, -1, -1);
        painter.setBrush(ToQColor(kThumbColor));
        painter.setPen(QPen(fore, m_bHot || m_dragging ? 3 : 2));
        painter.drawEllipse(t);
    }
    painter.restore();
}

bool CSliderUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("thumbsize")) {
        return AssignSize(value, m_thumbSize);
    } else if (name == QLatin1String("thumbimage")) {
        m_sThumbImage = value;
    } else if (name == QLatin1String("step")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        m_nStep = qMax(1, *v);
    } else {
        return CProgressUI::ApplyAttribute(name, value);
    }
    return true;
}

} // namespace velqor::dui
