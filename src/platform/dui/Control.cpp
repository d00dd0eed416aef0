/*
 * Holds the shared state of a control and the default behaviour that subclasses override. Setters
 * store a value and then ask the manager for either a repaint of the control's rectangle or a new
 * layout of the window; without a manager they just store it. Input arrives through DoEvent, which
 * turns events into the hot, pushed and focused flags, and DoPaint later draws from those flags in
 * a fixed order of layers. Skin attributes enter as strings through SetAttribute, which leaves the
 * work to the virtual ApplyAttribute. AttachTo has to run before RunInit, because DoInit is held
 * back until a manager is set.
 */
#include "platform/dui/Control.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"
#include "platform/dui/ResourceManager.h"

#include <QPainter>
#include <QPainterPath>

namespace velqor::dui {

namespace {
// ARGB with a full alpha byte, so the ring is opaque. PaintFocusRing uses it while the control has
// no focus border colour of its own.
constexpr quint32 kFocusRingColor = 0xFFF3A35C;
} // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // The manager is told here so that it can let go of a control that is about to vanish. The
    // subclass parts are already destroyed at this point, so virtual calls made on the control
    // from ReapObjects reach the versions of this class.
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

QString CControlUI::GetClass() const {
    return QStringLiteral("ControlUI");
}

// The result is an untyped pointer, so a caller must cast it to exactly the type that the name
// stands for. An override that returns another base class has to convert to that base before the
// pointer becomes void.
void* CControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Control"))
        return this;
    return nullptr;
}

void CControlUI::SetName(const QString& name) {
    if (name == m_sName)
        return;
    // The old name is copied before the field changes, because RenameControl needs both names to
    // move the entry, and by then GetName already gives the new one.
    const QString old = m_sName;
    m_sName = name;
    if (m_pManager)
        m_pManager->RenameControl(this, old, name);
}

// Joining comes first and initialisation second, so DoInit can already use the manager, the parent
// and the name index.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    AttachTo(manager, parent);
    RunInit(init);
}

void CControlUI::AttachTo(CPaintManagerUI* manager, CControlUI* parent) {
    m_pManager = manager;
    m_pParent = parent;
    // Copies the parent's effective visibility, so a control added under a hidden ancestor starts
    // out hidden too. Without a parent the flag keeps its present value.
    if (m_pParent)
        m_bInternVisible = m_pParent->IsVisible();
    if (manager)
        manager->IndexControl(this);
}

void CControlUI::RunInit(bool init) {
    if (init && m_pManager && !m_bInited) {
        // Set before the call, so a DoInit that leads back here does not run a second time. Later
        // moves to another manager do not repeat it either.
        m_bInited = true;
        DoInit();
    }
}

QString CControlUI::GetText() const {
    // In resource mode m_sText holds a key and the lookup happens on each call. Nothing is cached,
    // which is why ReloadText needs no more than a repaint after a change of language.
    if (m_bResourceText)
        return CResourceManager::GetInstance().GetText(m_sText);
    return m_sText;
}

void CControlUI::SetText(const QString& text) {
    if (text == m_sText)
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetResourceText(bool on) {
    if (on == m_bResourceText)
        return;
    m_bResourceText = on;
    Invalidate();
}

QString CControlUI::GetToolTip() const {
    // One flag covers both text and tooltip. An empty tooltip skips the lookup, so a control
    // without one does not ask for the text of an empty key.
    if (m_bResourceText && !m_sToolTip.isEmpty())
        return CResourceManager::GetInstance().GetText(m_sToolTip);
    return m_sToolTip;
}

void CControlUI::SetToolTip(const QString& tip) {
    m_sToolTip = tip;
}

void CControlUI::ReloadText() {
    if (m_bResourceText)
        Invalidate();
}

void CControlUI::SetBkColor(quint32 argb) {
    m_dwBackColor = argb;
    Invalidate();
}

void CControlUI::SetBkColor2(quint32 argb) {
    m_dwBackColor2 = argb;
    Invalidate();
}

void CControlUI::SetBorderColor(quint32 argb) {
    m_dwBorderColor = argb;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(quint32 argb) {
    m_dwFocusBorderColor = argb;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    m_nBorderSize = qMax(0, size);
    Invalidate();
}

void CControlUI::SetBorderRound(int radius) {
    m_nBorderRound = qMax(0, radius);
    Invalidate();
}

void CControlUI::SetBkImage(const QString& image) {
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetPos(const QRect& rc) {
    if (rc == m_rcItem)
        return;
    // Invalidate works on the current m_rcItem, so it is called on both sides of the assignment:
    // first to clear the place the control leaves, then to draw the place it takes. Dropping the
    // first call would leave the old picture behind.
    Invalidate();
    m_rcItem = rc;
    Invalidate();
}

void CControlUI::SetPadding(const QMargins& padding) {
    m_rcPadding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    m_cxyFixed.setWidth(qMax(0, cx));
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    m_cxyFixed.setHeight(qMax(0, cy));
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool on) {
    m_bFloat = on;
    NeedParentUpdate();
}

void CControlUI::SetFloatPos(const QMargins& pos) {
    m_rcFloat = pos;
    NeedParentUpdate();
}

// The base control ignores the space on offer and reports its fixed size. The minimum and maximum
// sizes are not applied here.
QSize CControlUI::EstimateSize(QSize) {
    return m_cxyFixed;
}

void CControlUI::SetVisible(bool visible) {
    if (visible == m_bVisible)
        return;
    // Effective visibility is read before the flag changes. If it was true, this call must be
    // hiding the control, so the manager hears of it; hiding a control whose ancestor is already
    // hidden sends no such message.
    const bool was = IsVisible();
    m_bVisible = visible;
    if (was && m_pManager)
        m_pManager->OnControlHidden(this);
    NeedParentUpdate();
}

// Records the ancestors' state and nothing else: no repaint and no layout is requested here,
// unlike in SetVisible.
void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    // A disabled control must not keep the keyboard focus. The flag is already false when the
    // manager is called, so code that runs during the focus change sees the control as disabled.
    if (!enabled && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    Invalidate();
}

void CControlUI::SetFocus() {
    if (m_pManager)
        m_pManager->SetFocus(this);
}

QString CControlUI::GetVirtualWnd() const {
    // The search starts at the control itself, so its own name wins over that of an ancestor. If
    // no name is set up to the root, the result is empty.
    for (const CControlUI* c = this; c; c = c->m_pParent) {
        if (!c->m_sVirtualWnd.isEmpty())
            return c->m_sVirtualWnd;
    }
    return {};
}

// Performs no action of its own and just reports whether the control is in a state to be
// activated.
bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        break;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        break;
    case UIEVENT_BUTTONDOWN:
    // A double click also counts as a press, so the second click of a quick pair shows the pushed
    // look until the button goes up.
    case UIEVENT_DBLCLICK:
        m_bPushed = true;
        Invalidate();
        break;
    case UIEVENT_BUTTONUP:
        m_bPushed = false;
        Invalidate();
        break;
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        break;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        break;
    case UIEVENT_SCROLLWHEEL:
        // The wheel climbs from parent to parent until a class handles it in its own DoEvent; at a
        // root without a parent it is dropped.
        if (m_pParent)
            m_pParent->DoEvent(event);
        break;
    default:
        break;
    }
}

void CControlUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!dirty.intersects(m_rcItem))
        return;
    // Layers go from back to front, so each may cover the one before: colour, image, state image,
    // text, and the border last.
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CControlUI::FillRounded(QPainter& painter, const QRect& rc, quint32 argb) {
    // The top byte is alpha. A colour such as 0x00FFFFFF is fully transparent and counts as no
    // fill.
    if ((argb >> 24) == 0)
        return;
    if (m_nBorderRound > 0) {
        // Smoothing is switched on just for the curved corners and off again afterwards, since the
        // painter is shared with whatever is drawn next. The pen and brush stay changed, so later
        // steps must set their own.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(argb));
        painter.drawRoundedRect(QRectF(rc), m_nBorderRound, m_nBorderRound);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.fillRect(rc, ToQColor(argb));
    }
}

void CControlUI::PaintBkColor(QPainter& painter) {
    // The second colour is compared as a whole value, not by its alpha, so 0x00FFFFFF still
    // selects the gradient and fades out towards the bottom. The first colour must have some
    // alpha, or the plain fill below decides and draws nothing.
    if (m_dwBackColor2 != 0 && (m_dwBackColor >> 24) != 0) {
        QLinearGradient gradient(m_rcItem.topLeft(), m_rcItem.bottomLeft());
        gradient.setColorAt(0, ToQColor(m_dwBackColor));
        gradient.setColorAt(1, ToQColor(m_dwBackColor2));
        painter.setRenderHint(QPainter::Antialiasing, m_nBorderRound > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(m_rcItem), m_nBorderRound, m_nBorderRound);
        painter.setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    FillRounded(painter, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintImage(QPainter& painter, const QString& image, const QRect& dest) {
    if (!image.isEmpty())
        DrawImage(painter, image, dest);
}

void CControlUI::PaintBkImage(QPainter& painter) {
    PaintImage(painter, m_sBkImage, m_rcItem);
}

void CControlUI::PaintStatusImage(QPainter&) {}

void CControlUI::PaintText(QPainter&) {}

void CControlUI::PaintFocusRing(QPainter& painter) {
    // The ring gives way to a focus border colour: once that has any alpha, PaintBorder shows the
    // focus by recolouring the border instead.
    if (!m_bFocused || !m_pManager || !m_pManager->IsFocusVisible() ||
        (m_dwFocusBorderColor >> 24) != 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ToQColor(kFocusRingColor), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path, so an inset of 1 keeps the ring inside the
    // control. For a 100 by 30 control the path runs from 1 to 99 across, and the stroke covers 0
    // to 100.
    const QRectF r = QRectF(m_rcItem).adjusted(1, 1, -1, -1);
    const qreal radius = qMax(2, m_nBorderRound);
    painter.drawRoundedRect(r, radius, radius);
    painter.restore();
}

void CControlUI::PaintBorder(QPainter& painter) {
    // Drawn ahead of the early return below, so a control without a border can still show the
    // ring. A border, if there is one, goes on top of it.
    PaintFocusRing(painter);
    quint32 color = m_dwBorderColor;
    if (m_bFocused && (m_dwFocusBorderColor >> 24) != 0)
        color = m_dwFocusBorderColor;
    if (m_nBorderSize <= 0 || (color >> 24) == 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, m_nBorderRound > 0);
    QPen pen(ToQColor(color));
    pen.setWidth(m_nBorderSize);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so half the width is taken off each side. With a border
    // of 3 the path lies 1.5 inside the edge and the stroke fills the outer 3 units.
    const qreal half = m_nBorderSize / 2.0;
    const QRectF r = QRectF(m_rcItem).adjusted(half, half, -half, -half);
    if (m_nBorderRound > 0)
        painter.drawRoundedRect(r, m_nBorderRound, m_nBorderRound);
    else
        painter.drawRect(r);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void CControlUI::Notify(const char* type, WPARAM wParam, LPARAM lParam) {
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(type), wParam, lParam);
}

void CControlUI::Invalidate() {
    // Hidden controls ask for no repaint. A change made while hidden shows up when the control is
    // next painted.
    if (m_pManager && IsVisible())
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// Has the same effect as NeedUpdate: the request goes to the manager, not to the parent control.
void CControlUI::NeedParentUpdate() {
    if (m_pManager)
        m_pManager->NeedUpdate();
}

CControlUI* CControlUI::FindControlAt(const QPoint& pt) {
    // The enabled state is not tested, so a disabled control is still found and still blocks what
    // lies behind it.
    if (!IsVisible() || !m_bMouseEnabled || !m_rcItem.contains(pt))
        return nullptr;
    return this;
}

void CControlUI::VisitTree(const std::function<void(CControlUI*)>& visit) {
    visit(this);
}

bool CControlUI::SetAttribute(const QString& name, const QString& value) {
    // A rejected value returns before any layout is requested. While a skin is being built the
    // control has no manager yet, so setting many attributes costs no layout work.
    if (!ApplyAttribute(name, value))
        return false;
    if (m_pManager)
        m_pManager->NeedUpdate();
    return true;
}

// Most branches write the field directly, since SetAttribute requests the update once afterwards.
// The name goes through SetName because the manager's index must follow it, and visibility through
// SetVisible so that overrides and the manager take part.
bool CControlUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("name")) {
        SetName(value);
    } else if (name == QLatin1String("text")) {
        m_sText = value;
    } else if (name == QLatin1String("tooltip")) {
        m_sToolTip = value;
    } else if (name == QLatin1String("resourcetext")) {
        return AssignBool(value, m_bResourceText);
    } else if (name == QLatin1String("textkey")) {
        m_sText = value;
        m_bResourceText = true;
    } else if (name == QLatin1String("userdata")) {
        m_sUserData = value;
    } else if (name == QLatin1String("virtualwnd")) {
        m_sVirtualWnd = value;
    } else if (name == QLatin1String("width")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        m_cxyFixed.setWidth(*v);
    } else if (name == QLatin1String("height")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        m_cxyFixed.setHeight(*v);
    } else if (name == QLatin1String("size")) {
        return AssignSize(value, m_cxyFixed);
    } else if (name == QLatin1String("minwidth") || name == QLatin1String("minheight") ||
               name == QLatin1String("maxwidth") || name == QLatin1String("maxheight")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        if (name == QLatin1String("minwidth"))
            m_cxyMin.setWidth(*v);
        else if (name == QLatin1String("minheight"))
            m_cxyMin.setHeight(*v);
        else if (name == QLatin1String("maxwidth"))
            m_cxyMax.setWidth(*v);
        else
            m_cxyMax.setHeight(*v);
    } else if (name == QLatin1String("padding")) {
        const auto v = ParseFour(value);
        if (!v)
            return false;
        SetPadding(*v);
    } else if (name == QLatin1String("pos")) {
        const auto v = ParseFour(value);
        if (!v)
            return false;
        m_rcFloat = *v;
        // The rectangle fills in a dimension that is still 0, so a width set earlier is kept. Left
        // 10, top 20, right 110 and bottom 50 give a size of 100 by 30; with a width of 80 already
        // set, the size becomes 80 by 30.
        if (m_cxyFixed.width() == 0)
            m_cxyFixed.setWidth(v->right() - v->left());
        if (m_cxyFixed.height() == 0)
            m_cxyFixed.setHeight(v->bottom() - v->top());
    } else if (name == QLatin1String("float")) {
        return AssignBool(value, m_bFloat);
    } else if (name == QLatin1String("bkcolor")) {
        return AssignColor(value, m_dwBackColor);
    } else if (name == QLatin1String("bkcolor2")) {
        return AssignColor(value, m_dwBackColor2);
    } else if (name == QLatin1String("bordercolor")) {
        return AssignColor(value, m_dwBorderColor);
    } else if (name == QLatin1String("focusbordercolor")) {
        return AssignColor(value, m_dwFocusBorderColor);
    } else if (name == QLatin1String("bordersize")) {
        return AssignInt(value, m_nBorderSize);
    } else if (name == QLatin1String("borderround")) {
        return AssignInt(value, m_nBorderRound);
    } else if (name == QLatin1String("bkimage")) {
        m_sBkImage = value;
    } else if (name == QLatin1String("visible")) {
        const auto b = ParseBool(value);
        if (!b)
            return false;
        SetVisible(*b);
    } else if (name == QLatin1String("enabled")) {
        return AssignBool(value, m_bEnabled);
    } else if (name == QLatin1String("mouse")) {
        return AssignBool(value, m_bMouseEnabled);
    } else {
        return false;
    }
    return true;
}

} // namespace velqor::dui
