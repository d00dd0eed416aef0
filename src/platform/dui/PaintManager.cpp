/*
 * Runs one window's control tree: layout, painting, input, timers and notifications. Mouse moves,
 * presses and wheel turns lay out first, hit test the tree and hand a TEventUI to a control, while
 * SendNotify tells the registered notifiers. Handlers may destroy controls meanwhile, so
 * ReapObjects clears the raw pointers kept here (focus, hover, capture, timers, name index) and
 * DispatchScope lets running loops recognise the ones that are gone. NeedUpdate only marks the
 * tree; UpdateLayout does the work at the next paint or input. Shared fonts, in-memory images and
 * the list of managers are common to all managers.
 */
#include "platform/dui/PaintManager.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Button.h"
#include "platform/dui/Control.h"
#include "platform/dui/Edit.h"
#include "platform/dui/HostWidget.h"
#include "platform/dui/Slider.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace velqor::dui {

namespace {

// The function-local static is built on first use, so a manager created during static
// initialisation of another source file still finds a valid list.
QList<CPaintManagerUI*>& AllManagers() {
    static QList<CPaintManagerUI*> managers;
    return managers;
}

QHash<int, QFont>& SharedFonts() {
    static QHash<int, QFont> fonts;
    return fonts;
}

QHash<QString, QImage>& MemoryImages() {
    static QHash<QString, QImage> images;
    return images;
}

// A control counts as inside itself, and a null control is inside nothing.
bool IsInside(const CControlUI* control, const CControlUI* ancestor) {
    for (const CControlUI* c = control; c; c = c->GetParent()) {
        if (c == ancestor)
            return true;
    }
    return false;
}

// Pointers reaped while input is being dispatched, so that the loops skip them.
QSet<const CControlUI*>& Reaped() {
    static QSet<const CControlUI*> reaped;
    return reaped;
}

// Counts nested scopes over all managers. A handler can start another dispatch, and only the
// outermost scope may clear the set: if an inner one did, the outer loop would forget which
// pointers it has to skip.
int dispatchDepth = 0;

// While one lives, destroyed controls are remembered in Reaped().
class DispatchScope {
public:
    DispatchScope() {
        if (dispatchDepth++ == 0)
            Reaped().clear();
    }
    ~DispatchScope() {
        if (--dispatchDepth == 0)
            Reaped().clear();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

} // namespace

CPaintManagerUI::CPaintManagerUI() {
    AllManagers().append(this);
}

// Timers are killed while the window handle is at hand. The tree is deleted in the body, before
// the members go, so that ReapObjects can still use the index and lists; m_pRoot is already null
// then, and a lookup by point finds nothing.
CPaintManagerUI::~CPaintManagerUI() {
    for (const Timer& t : m_timers)
        win::KillTimer(m_hWnd, t.windowId);
    m_timers.clear();
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    AllManagers().removeAll(this);
}

void CPaintManagerUI::Init(QWidget* host, HWND window) {
    m_host = host;
    m_hWnd = window;
    NeedUpdate();
}

// Attaching the current root again keeps it and only repeats InitControls. A null root deletes the
// old tree and returns false.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (m_pRoot && m_pRoot != root) {
        CControlUI* old = m_pRoot;
        m_pRoot = nullptr;
        delete old;
    }
    m_pRoot = root;
    if (root)
        InitControls(root, nullptr);
    NeedUpdate();
    return root != nullptr;
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control)
        return;
    // A counter rather than a flag, so that nested builds stay silent until the outermost one has
    // finished.
    ++m_notifySuppressed;
    control->SetManager(this, parent, true);
    --m_notifySuppressed;
    NeedUpdate();
}

// A control belongs to one index at a time: if another manager holds it, that manager reaps it
// first, dropping its focus, hover and timers there too. Controls with the same name are appended,
// so FindControl returns the one indexed earliest.
void CPaintManagerUI::IndexControl(CControlUI* control) {
    if (control->m_pIndexedIn == this)
        return;
    if (control->m_pIndexedIn) {
        CPaintManagerUI* other = control->m_pIndexedIn;
        other->ReapObjects(control);
    }
    control->m_pIndexedIn = this;
    if (!control->m_sName.isEmpty())
        m_names[control->m_sName].append(control);
}

// oldName must be the name the control is indexed under, or the old entry stays behind. A control
// not indexed here is skipped, since IndexControl will file it under its name of that moment.
void CPaintManagerUI::RenameControl(CControlUI* control, const QString& oldName,
                                    const QString& newName) {
    if (control->m_pIndexedIn != this)
        return;
    if (!oldName.isEmpty()) {
        auto it = m_names.find(oldName);
        if (it != m_names.end()) {
            it->removeOne(control);
            if (it->isEmpty())
                m_names.erase(it);
        }
    }
    if (!newName.isEmpty())
        m_names[newName].append(control);
}

// Must run while m_sName still holds the indexed name, as that is the key used to find the entry.
// Focus, hover and capture are just cleared, without events or notifications, because the control
// may already be in destruction.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (control->m_pIndexedIn == this) {
        if (!control->m_sName.isEmpty()) {
            auto it = m_names.find(control->m_sName);
            if (it != m_names.end()) {
                it->removeOne(control);
                if (it->isEmpty())
                    m_names.erase(it);
            }
        }
        control->m_pIndexedIn = nullptr;
    }
    if (m_pFocus == control) {
        m_pFocus = nullptr;
        if (auto* host = dynamic_cast<DuiHostWidget*>(m_host.data()))
            host->ForgetEdit(control);
    }
    if (m_pHot == control)
        m_pHot = nullptr;
    if (m_pCapture == control)
        m_pCapture = nullptr;
    m_hotChain.removeAll(control);
    KillTimer(control);
    m_sliders.removeOne(control);
    if (m_pRoot == control)
        m_pRoot = nullptr;
    // Only the address is remembered, for comparison in the dispatch loops; it must not be
    // dereferenced.
    if (dispatchDepth > 0)
        Reaped().insert(control);
}

// Unlike ReapObjects, the controls still exist here, so focus and hover end through SetFocus and
// SetHot and the controls get their events. The capture is dropped silently.
void CPaintManagerUI::OnControlHidden(CControlUI* control) {
    if (m_pFocus && IsInside(m_pFocus, control))
        SetFocus(nullptr);
    if (m_pCapture && IsInside(m_pCapture, control))
        m_pCapture = nullptr;
    if (m_pHot && IsInside(m_pHot, control))
        SetHot(nullptr, QPoint());
}

CControlUI* CPaintManagerUI::FindControl(const QString& name) const {
    const auto it = m_names.constFind(name);
    if (it == m_names.constEnd() || it->isEmpty())
        return nullptr;
    return it->first();
}

CControlUI* CPaintManagerUI::FindControl(const QPoint& pt) const {
    return m_pRoot ? m_pRoot->FindControlAt(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const QString& name) {
    if (!parent)
        return nullptr;
    CControlUI* found = nullptr;
    // The callback cannot stop the visit, so the test of found keeps the first match in visiting
    // order. The parent itself is not a candidate.
    parent->VisitTree([&](CControlUI* c) {
        if (!found && c != parent && c->GetName() == name)
            found = c;
    });
    return found;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier || m_notifiers.contains(notifier))
        return false;
    m_notifiers.append(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    return m_notifiers.removeOne(notifier);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const QString& type, WPARAM wParam,
                                 LPARAM lParam) {
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg);
}

// While suppressed, a notification is dropped, not queued. The sender's virtual window name
// replaces the one in msg; without a sender, the name set by the caller stays and still steers
// CNotifyPump.
void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
    if (m_notifySuppressed > 0)
        return;
    if (msg.pSender)
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    msg.dwTimestamp = QDateTime::currentMSecsSinceEpoch();
    if (m_host)
        msg.ptMouse = m_host->mapFromGlobal(QCursor::pos());
    // Handlers may add or remove notifiers, so the loop walks a copy and checks the live list
    // before each call. One removed meanwhile is skipped, and one added meanwhile waits for the
    // next notification.
    const auto notifiers = m_notifiers;
    for (INotifyUI* n : notifiers) {
        if (m_notifiers.contains(n))
            n->Notify(msg);
    }
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_pFocus)
        return;
    // A control that is hidden or cannot take the focus turns the request into clearing it, hence
    // the second comparison below: null may be what m_pFocus already holds.
    if (control && (!control->IsFocusable() || !control->IsVisible()))
        control = nullptr;
    if (control == m_pFocus)
        return;
    CControlUI* old = m_pFocus;
    // The new focus is stored before the old control hears of its loss, so its handlers already
    // see the new state and may move the focus again.
    m_pFocus = control;
    if (old) {
        TEventUI e;
        e.Type = UIEVENT_KILLFOCUS;
        e.pSender = old;
        old->DoEvent(e);
        SendNotify(old, QString::fromLatin1(DUI_MSGTYPE_KILLFOCUS));
    }
    // The handlers of the lost focus may have chosen another control or destroyed this one, which
    // ReapObjects shows by clearing m_pFocus. The set-focus event is sent only if the choice still
    // stands.
    if (control && m_pFocus == control) {
        TEventUI e;
        e.Type = UIEVENT_SETFOCUS;
        e.pSender = control;
        control->DoEvent(e);
        if (m_pFocus == control)
            SendNotify(control, QString::fromLatin1(DUI_MSGTYPE_SETFOCUS));
    }
}

void CPaintManagerUI::MoveFocus(bool forward) {
    if (!m_pRoot)
        return;
    QList<CControlUI*> order;
    m_pRoot->VisitTree([&](CControlUI* c) {
        if (c->IsFocusable() && c->IsVisible() && c->IsEnabled())
            order.append(c);
    });
    if (order.isEmpty())
        return;
    m_focusVisible = true;
    // Stepping back adds size - 1 instead of subtracting 1, which keeps the remainder
    // non-negative: with 4 controls, going back from index 0 gives (0 + 3) % 4 = 3. If the focus
    // is not in the list, indexOf gives -1 and the walk starts at the first or last control.
    const qsizetype at = order.indexOf(m_pFocus);
    qsizetype next = 0;
    if (at >= 0)
        next = (at + (forward ? 1 : order.size() - 1)) % order.size();
    else if (!forward)
        next = order.size() - 1;
    SetFocus(order[next]);
}

// The mark is set even during layout, where it asks UpdateLayout for another round; only the
// repaint request is held back, as UpdateLayout makes one itself after each round.
void CPaintManagerUI::NeedUpdate() {
    m_updateNeeded = true;
    if (m_host && !m_inLayout)
        m_host->update();
}

void CPaintManagerUI::Invalidate() {
    if (m_host && !m_inLayout)
        m_host->update();
}

void CPaintManagerUI::Invalidate(const QRect& rc) {
    if (m_host && !m_inLayout && !rc.isEmpty())
        m_host->update(rc);
}

void CPaintManagerUI::UpdateLayout() {
    // Setting positions can call NeedUpdate again, so layout repeats, but at most three times,
    // lest controls that keep asking loop forever. A mark left after the third round waits for the
    // next call.
    for (int round = 0; round < 3 && m_updateNeeded; ++round) {
        if (!m_pRoot || !m_host)
            return;
        m_inLayout = true;
        // Cleared before SetPos, so that a request made during the layout is not lost.
        m_updateNeeded = false;
        m_pRoot->SetPos(QRect(QPoint(0, 0), m_host->size()));
        m_inLayout = false;
        m_host->update();
        // Comes after m_inLayout is reset, so that repaint requests from slider handlers reach the
        // host.
        ReportSliderPositions();
    }
}

void CPaintManagerUI::ReportSliderPositions() {
    // A report can run handlers that register or destroy sliders: the copy keeps the iteration
    // valid, and the scope reveals the destroyed ones. The cast holds because RegisterSlider is
    // what fills the list.
    const auto sliders = m_sliders;
    DispatchScope scope;
    for (CControlUI* slider : sliders) {
        if (!Reaped().contains(slider))
            static_cast<CSliderUI*>(slider)->ReportThumbPosition();
    }
}

// Lays out first, so that controls are not drawn at outdated positions. The rounded clip is set
// before the tree paints and so cuts the corners of the controls as well.
void CPaintManagerUI::Paint(QPainter& painter, const QRect& dirty) {
    UpdateLayout();
    if (!m_pRoot)
        return;
    if (m_roundCorner > 0 && m_host) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(m_host->rect()), m_roundCorner, m_roundCorner);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    m_pRoot->DoPaint(painter, dirty);
}

void CPaintManagerUI::AddFont(int id, const QFont& font, bool shared, bool isDefault) {
    if (shared)
        SharedFonts().insert(id, font);
    else
        m_fonts.insert(id, font);
    if (isDefault) {
        m_defaultFont = font;
        m_hasDefaultFont = true;
    }
}

QFont CPaintManagerUI::DefaultFont() {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Inter"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(13);
    return f;
}

QFont CPaintManagerUI::GetFont(int id) const {
    // This window's fonts win over shared ones with the same id. A negative or unknown id gives
    // the default font.
    if (id >= 0) {
        const auto it = m_fonts.constFind(id);
        if (it != m_fonts.constEnd())
            return *it;
        const auto shared = SharedFonts().constFind(id);
        if (shared != SharedFonts().constEnd())
            return *shared;
    }
    return m_hasDefaultFont ? m_defaultFont : DefaultFont();
}

void CPaintManagerUI::AddDefaultAttributeList(const QString& className, AttributeList attributes) {
    m_defaults.insert(className.toLower(), std::move(attributes));
}

// The result points into the hash, so it should not be kept across a later
// AddDefaultAttributeList.
const AttributeList* CPaintManagerUI::GetDefaultAttributeList(const QString& className) const {
    if (m_defaults.isEmpty())
        return nullptr;
    const auto it = m_defaults.constFind(className.toLower());
    return it == m_defaults.constEnd() ? nullptr : &*it;
}

void CPaintManagerUI::AddImage(const QString& name, const QImage& image) {
    MemoryImages().insert(name, image);
}

void CPaintManagerUI::RemoveImage(const QString& name) {
    MemoryImages().remove(name);
}

// The pointer refers to the stored image and is good only until the next AddImage or RemoveImage.
const QImage* CPaintManagerUI::GetImage(const QString& name) {
    const auto it = MemoryImages().constFind(name);
    return it == MemoryImages().constEnd() ? nullptr : &*it;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    if (!control || !m_hWnd)
        return false;
    // Setting an existing control and id pair again restarts its window timer with the new
    // interval under the same window id, so one pair never has two timers.
    for (const Timer& t : m_timers) {
        if (t.control == control && t.id == id)
            return win::SetTimer(m_hWnd, t.windowId, elapseMs);
    }
    // Controls may choose equal ids, so each pair gets its own window id, counted up from
    // kControlTimerBase: 0x7F000000 first, then 0x7F000001.
    const UINT_PTR windowId = m_nextTimerId++;
    if (!win::SetTimer(m_hWnd, windowId, elapseMs))
        return false;
    m_timers.append({control, id, windowId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    for (qsizetype i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].control == control && m_timers[i].id == id) {
            win::KillTimer(m_hWnd, m_timers[i].windowId);
            m_timers.removeAt(i);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    // Runs backwards because removeAt shifts the later elements down; going forward, the one after
    // a removed timer would be skipped.
    for (qsizetype i = m_timers.size() - 1; i >= 0; --i) {
        if (m_timers[i].control == control) {
            win::KillTimer(m_hWnd, m_timers[i].windowId);
            m_timers.removeAt(i);
        }
    }
}

// False lets the window treat the id as its own timer. An id from the control range without an
// entry, such as a message still queued when its timer was killed, also gives false.
bool CPaintManagerUI::OnWindowTimer(UINT_PTR windowTimerId) {
    if (windowTimerId < kControlTimerBase)
        return false;
    for (const Timer& t : m_timers) {
        if (t.windowId == windowTimerId) {
            SendNotify(t.control, QString::fromLatin1(DUI_MSGTYPE_TIMER), t.id, 0);
            return true;
        }
    }
    return false;
}

QString CPaintManagerUI::GetInstancePath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

int CPaintManagerUI::MessageLoop() {
    return QCoreApplication::exec();
}

// This is the live list, not a copy: creating or destroying a manager while walking it changes it.
const QList<CPaintManagerUI*>& CPaintManagerUI::Managers() {
    return AllManagers();
}

void CPaintManagerUI::RegisterSlider(CSliderUI* slider) {
    CControlUI* control = slider;
    if (!m_sliders.contains(control))
        m_sliders.append(control);
}

void CPaintManagerUI::AddOptionGroup(const QString& group, COptionUI* option) {
    auto& members = m_optionGroups[group];
    if (!members.contains(option))
        members.append(option);
}

void CPaintManagerUI::RemoveOptionGroup(const QString& group, COptionUI* option) {
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end())
        return;
    it->removeOne(option);
    if (it->isEmpty())
        m_optionGroups.erase(it);
}

QList<COptionUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const {
    return m_optionGroups.value(group);
}

// ---- input ----

void CPaintManagerUI::SetHot(CControlUI* control, const QPoint& pt) {
    // The chain runs from the root down to the control, and hover covers all of it: a parent stays
    // hovered while the pointer is over its child.
    QList<CControlUI*> chain;
    for (CControlUI* c = control; c; c = c->GetParent())
        chain.prepend(c);
    if (chain == m_hotChain)
        return;
    const QList<CControlUI*> old = m_hotChain;
    // The new state is stored before any event goes out, so that handlers see it and ReapObjects
    // can clear it.
    m_hotChain = chain;
    m_pHot = control;
    DispatchScope scope;
    auto deliver = [&](CControlUI* c, EventType type, const char* notification) {
        if (Reaped().contains(c))
            return;
        TEventUI e;
        e.Type = type;
        e.pSender = c;
        e.ptMouse = pt;
        c->DoEvent(e);
        if (!Reaped().contains(c))
            SendNotify(c, QString::fromLatin1(notification));
    };
    // Controls are left from the innermost outwards and entered from the outermost inwards, and
    // shared ancestors hear nothing. Moving from root > A > B to root > C gives leave B, leave A,
    // enter C.
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (!chain.contains(*it))
            deliver(*it, UIEVENT_MOUSELEAVE, DUI_MSGTYPE_MOUSELEAVE);
    }
    for (CControlUI* c : chain) {
        if (!old.contains(c))
            deliver(c, UIEVENT_MOUSEENTER, DUI_MSGTYPE_MOUSEENTER);
    }
}

void CPaintManagerUI::OnMouseMove(const QPoint& pt) {
    UpdateLayout();
    TEventUI e;
    e.Type = UIEVENT_MOUSEMOVE;
    e.ptMouse = pt;
    // A pressed control gets every move, even those outside its bounds, which lets a drag go on
    // there. Hover of other controls stands still until the release.
    if (m_pCapture) {
        // The pressed control looks hot only while the pointer is over it.
        const bool over = m_pCapture->GetPos().contains(pt);
        if (over != m_pCapture->m_bHot) {
            m_pCapture->m_bHot = over;
            m_pCapture->Invalidate();
        }
        e.pSender = m_pCapture;
        m_pCapture->DoEvent(e);
        return;
    }
    CControlUI* hit = FindControl(pt);
    SetHot(hit, pt);
    // Enter and leave handlers may have destroyed the hit control or changed the hover; then the
    // move is not delivered.
    if (hit && m_pHot == hit) {
        e.pSender = hit;
        hit->DoEvent(e);
    }
}

void CPaintManagerUI::OnMouseLeave() {
    // During a capture the hover is kept, and OnButtonUp works it out anew on release.
    if (!m_pCapture)
        SetHot(nullptr, QPoint());
}

bool CPaintManagerUI::OnButtonDown(const QPoint& pt, Qt::MouseButton button, bool doubleClick) {
    UpdateLayout();
    CControlUI* hit = FindControl(pt);
    SetHot(hit, pt);
    // Taken again because hover handlers may have destroyed the control, in which case ReapObjects
    // has set m_pHot to null.
    hit = m_pHot;
    if (button != Qt::LeftButton) {
        if (hit && button == Qt::RightButton) {
            TEventUI e;
            e.Type = UIEVENT_RBUTTONDOWN;
            e.pSender = hit;
            e.ptMouse = pt;
            hit->DoEvent(e);
        }
        return false;
    }
    if (m_focusVisible) {
        m_focusVisible = false;
        Invalidate();
    }
    // A click on a control that does not take the focus goes to its nearest ancestor that does; if
    // there is none, the focus is cleared.
    CControlUI* focusTarget = hit;
    while (focusTarget && !focusTarget->TakesFocusOnClick())
        focusTarget = focusTarget->GetParent();
    // Focus handlers may destroy the hit control, and the scope makes that visible to the check
    // after SetFocus.
    DispatchScope scope;
    SetFocus(focusTarget);
    if (hit && Reaped().contains(hit))
        hit = nullptr;
    // The margins hold left, top, right inset and bottom edge. With 10, 0, 90, 40 and a host 800
    // wide, the caption starts at x 10 and is 700 wide and 40 high.
    const QRect caption(m_caption.left(), m_caption.top(),
                        (m_host ? m_host->width() : 0) - m_caption.left() - m_caption.right(),
                        m_caption.bottom() - m_caption.top());
    // Returns before the capture is set, so a window drag leaves no control pressed. A double
    // click does not start a drag and goes on to the control.
    if ((!hit || hit->IsCaptionDraggable()) && caption.contains(pt) && !doubleClick)
        return true;
    if (!hit || !hit->IsEnabled())
        return false;
    m_pCapture = hit;
    TEventUI e;
    e.Type = doubleClick ? UIEVENT_DBLCLICK : UIEVENT_BUTTONDOWN;
    e.pSender = hit;
    e.ptMouse = pt;
    hit->DoEvent(e);
    return false;
}

void CPaintManagerUI::OnButtonUp(const QPoint& pt, Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        if (CControlUI* hit = FindControl(pt)) {
            TEventUI e;
            e.Type = UIEVENT_RBUTTONUP;
            e.pSender = hit;
            e.ptMouse = pt;
            hit->DoEvent(e);
        }
        return;
    }
    CControlUI* capture = m_pCapture;
    // Released before the event, so that a handler that opens a modal loop or destroys the control
    // finds no capture left.
    m_pCapture = nullptr;
    if (capture) {
        TEventUI e;
        e.Type = UIEVENT_BUTTONUP;
        e.pSender = capture;
        e.ptMouse = pt;
        capture->DoEvent(e);
    }
    // With the capture gone, this gives the hover to whatever lies under the pointer now.
    OnMouseMove(pt);
}

void CPaintManagerUI::OnWheel(const QPoint& pt, int delta) {
    UpdateLayout();
    CControlUI* hit = FindControl(pt);
    if (!hit)
        return;
    TEventUI e;
    e.Type = UIEVENT_SCROLLWHEEL;
    e.pSender = hit;
    e.ptMouse = pt;
    e.wheelDelta = delta;
    hit->DoEvent(e);
    // Scrolling can move other controls under a resting pointer, so the hover is worked out again.
    OnMouseMove(pt);
}

void CPaintManagerUI::OnKeyDown(int key) {
    if (!m_pFocus)
        return;
    TEventUI e;
    e.Type = UIEVENT_KEYDOWN;
    e.pSender = m_pFocus;
    e.key = key;
    m_pFocus->DoEvent(e);
}

QString CPaintManagerUI::ToolTipAt(const QPoint& pt) const {
    // The nearest control with a tip wins, so a child without one shows its parent's.
    for (CControlUI* c = FindControl(pt); c; c = c->GetParent()) {
        const QString tip = c->GetToolTip();
        if (!tip.isEmpty())
            return tip;
    }
    return {};
}

void CPaintManagerUI::BeginNativeEdit(CEditUI* edit) {
    // The cast gives null when the host is gone or of another kind, and the call then does
    // nothing.
    if (auto* host = dynamic_cast<DuiHostWidget*>(m_host.data()))
        host->ShowLineEdit(edit);
}

void CPaintManagerUI::EndNativeEdit(CEditUI* edit) {
    if (auto* host = dynamic_cast<DuiHostWidget*>(m_host.data()))
        host->HideLineEdit(edit);
}

} // namespace velqor::dui
