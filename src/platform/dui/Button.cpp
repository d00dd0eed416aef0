/*
 * Implements a push button and, derived from it in turn, a selectable option and a check box.
 * Mouse and key input meets in the virtual Activate, where each class decides what changes and
 * which messages go out. Painting picks colours and images from the enabled, hot, pushed and
 * selected flags, where a colour of 0 or an empty image name means unset and falls back to a less
 * specific one. Options with a group name are registered with the paint manager, which is how
 * selecting one finds and clears the others.
 */
#include "platform/dui/Button.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

#include <QPainter>
#include <QPainterPath>

namespace velqor::dui {

namespace {
// Opaque, as 0xAARRGGBB; colours the indicator of an option that has no selected background
// colour.
constexpr quint32 kAccent = 0xFFE37004;
constexpr int kIndicatorSize = 16;

} // namespace

CButtonUI::CButtonUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS;
}

QString CButtonUI::GetClass() const {
    return QStringLiteral("ButtonUI");
}

// The pointer loses its type on the way out, so the caller must cast it back to exactly the class
// asked for. Unknown names climb the base classes.
void* CButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Button"))
        return this;
    return CLabelUI::GetInterface(name);
}

bool CButtonUI::Activate() {
    // The base class can refuse, and then no click is sent.
    if (!CControlUI::Activate())
        return false;
    Notify(DUI_MSGTYPE_CLICK);
    return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_BUTTONUP) {
        // Read before the base handler sees the release, as that handler may change the flag. A
        // press that began here but is released outside the rectangle does not activate.
        const bool wasPushed = m_bPushed;
        CLabelUI::DoEvent(event);
        if (wasPushed && m_rcItem.contains(event.ptMouse) && IsEnabled())
            Activate();
        return;
    }
    // These keys activate at once on key down and are not passed on to the base class.
    if (event.Type == UIEVENT_KEYDOWN &&
        (event.key == Qt::Key_Space || event.key == Qt::Key_Return || event.key == Qt::Key_Enter)) {
        Activate();
        return;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const QString& image) {
    m_sNormalImage = image;
    Invalidate();
}

void CButtonUI::SetHotImage(const QString& image) {
    m_sHotImage = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(const QString& image) {
    m_sPushedImage = image;
    Invalidate();
}

void CButtonUI::SetForeImage(const QString& image) {
    m_sForeImage = image;
    Invalidate();
}

void CButtonUI::SetHotBkColor(quint32 argb) {
    m_dwHotBkColor = argb;
    Invalidate();
}

void CButtonUI::SetHotTextColor(quint32 argb) {
    m_dwHotTextColor = argb;
    Invalidate();
}

// A pushed look needs the pointer over the button as well, so dragging off it shows the normal
// background again. With no pushed colour set, a pushed button takes the hot colour; if that is 0
// too, the base class paints.
void CButtonUI::PaintBkColor(QPainter& painter) {
    quint32 color = 0;
    if (!IsEnabled())
        color = m_dwDisabledBkColor;
    else if (m_bPushed && m_bHot)
        color = m_dwPushedBkColor ? m_dwPushedBkColor : m_dwHotBkColor;
    else if (m_bHot)
        color = m_dwHotBkColor;
    if (color != 0)
        FillRounded(painter, m_rcItem, color);
    else
        CLabelUI::PaintBkColor(painter);
}

QRect CButtonUI::ForeImageRect() const {
    // Without an explicit size the icon fills the button inside its text padding, and
    // m_foreImageLeft plays no part.
    if (m_foreImageSize.isEmpty())
        return m_rcItem.marginsRemoved(m_rcTextPadding);
    QRect r(QPoint(0, 0), m_foreImageSize);
    r.moveCenter(m_rcItem.center());
    // Zero or more fixes the distance from the left edge and keeps the vertical centring; a
    // negative value leaves the icon centred both ways.
    if (m_foreImageLeft >= 0)
        r.moveLeft(m_rcItem.left() + m_foreImageLeft);
    return r;
}

// An icon placed at the left keeps the text beside it, not under it.
QRect CButtonUI::TextRect() const {
    // For a button at x 10 with a 16 pixel wide icon at offset 8, the icon covers 18 to 33.
    // QRect::right() is the last pixel inside, so the text starts at 40 with six free pixels
    // between, unless the base rectangle already starts further right.
    QRect rc = CLabelUI::TextRect();
    if (!m_sForeImage.isEmpty() && m_foreImageLeft >= 0 && !m_foreImageSize.isEmpty())
        rc.setLeft(qMax(rc.left(), ForeImageRect().right() + 7));
    return rc;
}

// Hot and pushed colours count even while the button is in neither state, so this part of the
// answer does not change as the pointer moves.
bool CButtonUI::HasBackdrop() const {
    return CLabelUI::HasBackdrop() || m_dwHotBkColor != 0 || m_dwPushedBkColor != 0 ||
           !m_sNormalImage.isEmpty() || !m_sHotImage.isEmpty() || !m_sForeImage.isEmpty();
}

void CButtonUI::PaintStatusImage(QPainter& painter) {
    QString image = m_sNormalImage;
    // A state without an image of its own falls through: a pushed button without a pushed image
    // tries the hot one, then keeps the normal one.
    if (!IsEnabled() && !m_sDisabledImage.isEmpty())
        image = m_sDisabledImage;
    else if (m_bPushed && m_bHot && !m_sPushedImage.isEmpty())
        image = m_sPushedImage;
    else if (m_bHot && !m_sHotImage.isEmpty())
        image = m_sHotImage;
    PaintImage(painter, image, m_rcItem);
    const QString fore = (m_bHot && !m_sHotForeImage.isEmpty()) ? m_sHotForeImage : m_sForeImage;
    if (!fore.isEmpty()) {
        // The icon is dimmed to 40 percent while disabled, and the opacity goes back to 1.0 so
        // that what is painted next is not dimmed.
        if (!IsEnabled())
            painter.setOpacity(0.4);
        PaintImage(painter, fore, ForeImageRect());
        painter.setOpacity(1.0);
    }
}

// Hot and pushed colours are left out while disabled, so the base class picks the colour then.
quint32 CButtonUI::CurrentTextColor() const {
    if (IsEnabled()) {
        if (m_bPushed && m_bHot && m_dwPushedTextColor != 0)
            return m_dwPushedTextColor;
        if (m_bHot && m_dwHotTextColor != 0)
            return m_dwHotTextColor;
    }
    return CLabelUI::CurrentTextColor();
}

// False means that the value did not parse, and the field then keeps its old value. Image names
// are taken as they are. The fields set here are written directly, without the repaint request
// that the setters make.
bool CButtonUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("normalimage"))
        m_sNormalImage = value;
    else if (name == QLatin1String("hotimage"))
        m_sHotImage = value;
    else if (name == QLatin1String("pushedimage"))
        m_sPushedImage = value;
    else if (name == QLatin1String("disabledimage"))
        m_sDisabledImage = value;
    else if (name == QLatin1String("foreimage"))
        m_sForeImage = value;
    else if (name == QLatin1String("hotforeimage"))
        m_sHotForeImage = value;
    else if (name == QLatin1String("foreimagesize")) {
        return AssignSize(value, m_foreImageSize);
    } else if (name == QLatin1String("foreimageleft")) {
        return AssignInt(value, m_foreImageLeft);
    } else if (name == QLatin1String("hotbkcolor"))
        return AssignColor(value, m_dwHotBkColor);
    else if (name == QLatin1String("pushedbkcolor"))
        return AssignColor(value, m_dwPushedBkColor);
    else if (name == QLatin1String("disabledbkcolor"))
        return AssignColor(value, m_dwDisabledBkColor);
    else if (name == QLatin1String("hottextcolor"))
        return AssignColor(value, m_dwHotTextColor);
    else if (name == QLatin1String("pushedtextcolor"))
        return AssignColor(value, m_dwPushedTextColor);
    else
        return CLabelUI::ApplyAttribute(name, value);
    return true;
}

// ---- option ----

COptionUI::COptionUI() = default;

// The manager's group holds plain pointers to its options, so leaving it here keeps Selected of
// another member from touching a destroyed one. m_pManager must still be valid at this point.
COptionUI::~COptionUI() {
    if (m_pManager && !m_sGroupName.isEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

QString COptionUI::GetClass() const {
    return QStringLiteral("OptionUI");
}

void* COptionUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Option"))
        return this;
    return CButtonUI::GetInterface(name);
}

// The old group is left before the base call, while m_pManager still names the old manager. A
// group name given before there was a manager is registered here.
void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    if (m_pManager && m_pManager != manager && !m_sGroupName.isEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CButtonUI::SetManager(manager, parent, init);
    if (manager && !m_sGroupName.isEmpty())
        manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(const QString& group) {
    if (group == m_sGroupName)
        return;
    // Leaving needs the old name, so it comes before the assignment. Without a manager the name is
    // just stored until SetManager runs.
    if (m_pManager && !m_sGroupName.isEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (m_pManager && !m_sGroupName.isEmpty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

// Setting the state it already has does nothing and sends nothing. The state is stored before the
// message goes out, so a handler sees the new value. Deselecting does not pick another member, so
// a group can end up with none selected.
void COptionUI::Selected(bool selected, bool notify) {
    if (selected == m_bSelected)
        return;
    m_bSelected = selected;
    if (selected && m_pManager && !m_sGroupName.isEmpty()) {
        for (COptionUI* other : m_pManager->GetOptionGroup(m_sGroupName)) {
            if (other != this && other->m_bSelected) {
                // Cleared directly rather than through Selected, so the member that loses the
                // selection sends no message of its own.
                other->m_bSelected = false;
                other->Invalidate();
            }
        }
    }
    Invalidate();
    if (notify)
        Notify(DUI_MSGTYPE_SELECTCHANGED, selected ? 1 : 0);
}

// Goes past CButtonUI::Activate, so an option sends no click message. In a group, activating the
// selected member changes nothing and sends nothing, yet still returns true; without a group each
// activation toggles.
bool COptionUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (!m_sGroupName.isEmpty())
        Selected(true, true);
    else
        Selected(!m_bSelected, true);
    return true;
}

void COptionUI::SetSelectedImage(const QString& image) {
    m_sSelectedImage = image;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(quint32 argb) {
    m_dwSelectedBkColor = argb;
    Invalidate();
}

void COptionUI::SetSelectedTextColor(quint32 argb) {
    m_dwSelectedTextColor = argb;
    Invalidate();
}

void COptionUI::PaintBkColor(QPainter& painter) {
    // With an indicator, the selected colour is the accent of the indicator and must not fill the
    // whole control.
    if (m_bSelected && m_indicator == Indicator::None) {
        const quint32 color =
            (m_bHot && m_dwSelectedHotBkColor) ? m_dwSelectedHotBkColor : m_dwSelectedBkColor;
        if (color != 0) {
            FillRounded(painter, m_rcItem, color);
            return;
        }
    }
    CButtonUI::PaintBkColor(painter);
}

void COptionUI::PaintStatusImage(QPainter& painter) {
    if (m_bSelected && !m_sSelectedImage.isEmpty()) {
        PaintImage(painter,
                   (m_bHot && !m_sSelectedHotImage.isEmpty()) ? m_sSelectedHotImage
                                                              : m_sSelectedImage,
                   m_rcItem);
        // A selected option without a selected icon keeps its ordinary one.
        if (!m_sSelectedForeImage.isEmpty())
            PaintImage(painter, m_sSelectedForeImage, ForeImageRect());
        else if (!m_sForeImage.isEmpty())
            PaintImage(painter, m_sForeImage, ForeImageRect());
    } else {
        CButtonUI::PaintStatusImage(painter);
    }
    if (m_indicator != Indicator::None)
        PaintIndicator(painter);
}

// Placed at the left edge and centred vertically. In a control with top 0 and height 40,
// center().y() is 19, so a switch starts at y 9 and a box or ring at y 11.
QRect COptionUI::IndicatorRect() const {
    if (m_indicator == Indicator::Switch)
        return QRect(m_rcItem.left(), m_rcItem.center().y() - 10, 36, 20);
    return QRect(m_rcItem.left() + 1, m_rcItem.center().y() - kIndicatorSize / 2, kIndicatorSize,
                 kIndicatorSize);
}

void COptionUI::PaintIndicator(QPainter& painter) {
    // Moving the edges in by half a pixel puts a thin antialiased outline on pixel centres, where
    // it looks sharp.
    const QRectF r = QRectF(IndicatorRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const quint32 accentArgb = m_dwSelectedBkColor ? m_dwSelectedBkColor : kAccent;
    QColor accent = ToQColor(accentArgb);
    QColor frame = m_bHot ? QColor(0x8A, 0x90, 0xA0) : QColor(0x5A, 0x60, 0x70);
    if (!IsEnabled()) {
        accent.setAlpha(90);
        frame.setAlpha(90);
    }
    // Restored at the end, so the pen, brush and antialiasing set here do not leak into later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (m_indicator) {
    case Indicator::Check:
        painter.setPen(m_bSelected ? QPen(accent, 1) : QPen(frame, 1.2));
        painter.setBrush(m_bSelected ? QBrush(accent) : QBrush(QColor(0x1A, 0x1D, 0x24)));
        painter.drawRoundedRect(r, 4, 4);
        if (m_bSelected) {
            QPainterPath tick;
            // The points are fractions of the box, so the tick scales with kIndicatorSize.
            tick.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
            tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
            tick.lineTo(r.left() + r.width() * 0.77, r.top() + r.height() * 0.32);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
        break;
    case Indicator::Radio:
        painter.setPen(QPen(m_bSelected ? accent : frame, 1.4));
        painter.setBrush(QColor(0x1A, 0x1D, 0x24));
        painter.drawEllipse(r);
        if (m_bSelected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            // This overload takes radii, not diameters: 0.27 of a 15 pixel wide ring is about 4,
            // which makes a dot roughly 8 pixels across.
            painter.drawEllipse(r.center(), r.width() * 0.27, r.height() * 0.27);
        }
        break;
    case Indicator::Switch: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_bSelected ? accent : QColor(0x3A, 0x3F, 0x4B));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The inset track is 35 by 19, which gives a knob of 15 with a margin of 2 all round. Its
        // left edge is at 2 when off and at 35 - 15 - 2 = 18 when on.
        const qreal d = r.height() - 4;
        const qreal x = m_bSelected ? r.right() - d - 2 : r.left() + 2;
        painter.setBrush(QColor(0xF4, 0xF5, 0xF7));
        painter.drawEllipse(QRectF(x, r.top() + 2, d, d));
        break;
    }
    case Indicator::None:
        break;
    }
    painter.restore();
}

bool COptionUI::HasBackdrop() const {
    return CButtonUI::HasBackdrop() || !m_sSelectedImage.isEmpty() ||
           (m_indicator == Indicator::None && m_dwSelectedBkColor != 0);
}

quint32 COptionUI::GetShownBkColor() const {
    // Follows the same rule as PaintBkColor: the selected colour counts as background only where
    // there is no indicator.
    if (m_bSelected && m_indicator == Indicator::None && m_dwSelectedBkColor != 0)
        return m_dwSelectedBkColor;
    return CButtonUI::GetShownBkColor();
}

QRect COptionUI::TextRect() const {
    QRect rc = CButtonUI::TextRect();
    // For a control at x 0, the check box ends at pixel 16 and the text starts at 25; a switch
    // ends at 35 and the text starts at 44.
    if (m_indicator != Indicator::None)
        rc.setLeft(qMax(rc.left(), IndicatorRect().right() + 9));
    return rc;
}

quint32 COptionUI::CurrentTextColor() const {
    if (m_bSelected && m_dwSelectedTextColor != 0 && IsEnabled())
        return m_dwSelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

bool COptionUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("group")) {
        SetGroup(value);
    } else if (name == QLatin1String("selected")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        // Sends no message, as this is set-up and not a user action. Other members are cleared
        // only if the manager and the group name are set by now, so the order of the attributes
        // matters.
        Selected(*b, false);
    } else if (name == QLatin1String("selectedimage")) {
        m_sSelectedImage = value;
    } else if (name == QLatin1String("selectedhotimage")) {
        m_sSelectedHotImage = value;
    } else if (name == QLatin1String("selectedforeimage")) {
        m_sSelectedForeImage = value;
    } else if (name == QLatin1String("selectedbkcolor")) {
        return AssignColor(value, m_dwSelectedBkColor);
    } else if (name == QLatin1String("selectedhotbkcolor")) {
        return AssignColor(value, m_dwSelectedHotBkColor);
    } else if (name == QLatin1String("selectedtextcolor")) {
        return AssignColor(value, m_dwSelectedTextColor);
    } else if (name == QLatin1String("indicator")) {
        if (value == QLatin1String("none"))
            m_indicator = Indicator::None;
        else if (value == QLatin1String("check"))
            m_indicator = Indicator::Check;
        else if (value == QLatin1String("radio"))
            m_indicator = Indicator::Radio;
        else if (value == QLatin1String("switch"))
            m_indicator = Indicator::Switch;
        else
            return false;
        // Text must start beside the indicator, so centring and right alignment are removed.
        // Setting the indicator back to none does not bring them back.
        if (m_indicator != Indicator::None)
            m_uTextStyle = (m_uTextStyle & ~(DT_CENTER | DT_RIGHT));
    } else {
        return CButtonUI::ApplyAttribute(name, value);
    }
    return true;
}

// ---- check box ----

CCheckBoxUI::CCheckBoxUI() {
    // Writing the field directly bypasses the alignment change in ApplyAttribute, so the style
    // below leaves out DT_CENTER itself.
    m_indicator = Indicator::Check;
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
}

QString CCheckBoxUI::GetClass() const {
    return QStringLiteral("CheckBoxUI");
}

void* CCheckBoxUI::GetInterface(const QString& name) {
    if (name == QLatin1String("CheckBox"))
        return this;
    return COptionUI::GetInterface(name);
}

bool CCheckBoxUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    // Toggles even inside a group, so unlike a grouped option it can be cleared by activating it
    // again. The selection message goes out first; the check message then reports m_bSelected as
    // it stands after those handlers ran.
    Selected(!m_bSelected, true);
    Notify(DUI_MSGTYPE_CHECKCLICK, m_bSelected ? 1 : 0);
    return true;
}

} // namespace velqor::dui
