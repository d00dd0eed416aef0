/*
 * Owns a list of child controls and lays them out, paints them and finds the one under the mouse.
 * SetPos stores the rectangle and calls LayoutChildren, whose returned content height yields the
 * scroll range and the scroll bar. Setters that affect layout change a field and call NeedUpdate;
 * the children move when SetPos runs. Rows and columns share LayoutLine with the axis swapped,
 * while the tab layout keeps the base placement and switches pages by visibility. Painting walks
 * the list forwards and hit testing backwards, so a later child lies on top and is hit first.
 */
#include "platform/dui/Container.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/Label.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

#include <QPainter>
#include <algorithm>

namespace velqor::dui {

namespace {
constexpr int kScrollBarWidth = 6;
constexpr int kWheelStep = 48;
} // namespace

CContainerUI::~CContainerUI() {
    // The list is emptied before the children are deleted, so code that reaches this container
    // from a child's destructor finds no dying items in it.
    const auto items = m_items;
    m_items.clear();
    qDeleteAll(items);
}

QString CContainerUI::GetClass() const {
    return QStringLiteral("ContainerUI");
}

void* CContainerUI::GetInterface(const QString& name) {
    // IContainerUI is the second base, so its pointer can differ from this. Through void* the
    // caller must cast back to exactly the type the name stands for.
    if (name == QLatin1String("IContainer"))
        return static_cast<IContainerUI*>(this);
    if (name == QLatin1String("Container"))
        return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    return static_cast<int>(m_items.indexOf(control));
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    const int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= m_items.size())
        return false;
    // index is the position after the move: moving a to 2 in a, b, c gives b, c, a.
    m_items.move(from, index);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// An index equal to the count appends. On success the container owns the control; on false it has
// not taken it, and the caller still has to deal with it.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > m_items.size())
        return false;
    m_items.insert(index, control);
    // Without a manager only the parent link is made and init stays false; SetManager passes the
    // manager to the items once this container gets one.
    if (m_pManager)
        m_pManager->InitControls(control, this);
    else
        control->SetManager(nullptr, this, false);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    return RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
    if (index < 0 || index >= m_items.size())
        return false;
    // Taken out of the list before it is deleted, so the list holds no pointer to a half-destroyed
    // control.
    CControlUI* control = m_items.takeAt(index);
    delete control;
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    const auto items = m_items;
    m_items.clear();
    qDeleteAll(items);
    m_scrollY = 0;
    NeedUpdate();
}

CControlUI* CContainerUI::FindSubControl(const QString& name) {
    return CPaintManagerUI::FindSubControlByName(this, name);
}

void CContainerUI::SetInset(const QMargins& inset) {
    m_rcInset = inset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool vertical) {
    m_bVScroll = vertical;
    NeedUpdate();
}

int CContainerUI::GetScrollRange() const {
    // Uses the content height of the last layout: 500 pixels of content in a view of 200 can
    // scroll by 300, and content that fits gives 0.
    return qMax(0, m_contentHeight - InnerRect().height());
}

void CContainerUI::SetScrollPos(int y) {
    const int clamped = qBound(0, y, GetScrollRange());
    if (clamped == m_scrollY)
        return;
    m_scrollY = clamped;
    NeedUpdate();
}

// rc must come from the current layout, as its distance to the view is added to the present
// offset. With a view ending at 99, an rc ending at 129 and offset 40, the new offset is 70, if
// the range allows it. A rectangle that sticks out at both ends is aligned by its top.
void CContainerUI::EnsureVisible(const QRect& rc) {
    const QRect inner = InnerRect();
    if (rc.top() < inner.top())
        SetScrollPos(m_scrollY - (inner.top() - rc.top()));
    else if (rc.bottom() > inner.bottom())
        SetScrollPos(m_scrollY + (rc.bottom() - inner.bottom()));
}

// The order matters: this control is attached first, then the children with it as their parent,
// and RunInit comes last, when the whole subtree has its manager.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    AttachTo(manager, parent);
    for (CControlUI* item : m_items)
        item->SetManager(manager, this, init);
    RunInit(init);
}

void CContainerUI::SetVisible(bool visible) {
    const bool was = IsVisible();
    CControlUI::SetVisible(visible);
    if (IsVisible() != was)
        PropagateVisibility();
}

void CContainerUI::SetInternVisible(bool visible) {
    const bool was = IsVisible();
    CControlUI::SetInternVisible(visible);
    if (IsVisible() != was)
        PropagateVisibility();
}

// The items already follow this container's visibility; only a change goes down the tree.
void CContainerUI::PropagateVisibility() {
    // The call is virtual, so a child container whose visibility changes passes it on to its own
    // items.
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
}

QRect CContainerUI::InnerRect() const {
    return m_rcItem.marginsRemoved(m_rcInset);
}

// A size of 0 or less means the child has no size of its own and is to be stretched, so the
// minimum applies only to positive sizes. With a minimum of 50, an estimate of 30 becomes 50 but 0
// stays 0; raising it would turn a stretching child into a fixed one.
QSize CContainerUI::ChildSize(CControlUI* child, QSize available) const {
    QSize sz = child->EstimateSize(available);
    if (sz.width() > 0)
        sz.setWidth(qMax(sz.width(), child->GetMinWidth()));
    if (sz.height() > 0)
        sz.setHeight(qMax(sz.height(), child->GetMinHeight()));
    return sz;
}

void CContainerUI::PlaceFloat(CControlUI* child) {
    // The margins serve as left, top, right and bottom of a rectangle relative to the outer
    // rectangle, so neither inset nor scroll offset shifts a float. With 10, 10, 110, 40 a child
    // without a size becomes 100 x 30.
    const QMargins& p = child->GetFloatPos();
    QSize sz = child->EstimateSize(m_rcItem.size());
    if (sz.width() <= 0)
        sz.setWidth(p.right() - p.left());
    if (sz.height() <= 0)
        sz.setHeight(p.bottom() - p.top());
    child->SetPos(
        QRect(m_rcItem.left() + p.left(), m_rcItem.top() + p.top(), sz.width(), sz.height()));
}

int CContainerUI::LayoutChildren(const QRect& inner) {
    int bottom = 0;
    for (CControlUI* child : m_items) {
        if (child->IsFloat()) {
            PlaceFloat(child);
            continue;
        }
        // Asks for the child's own flag rather than IsVisible, so that a container hidden from
        // above still places its children.
        if (!child->IsOwnVisible())
            continue;
        const QMargins& pad = child->GetPadding();
        const QSize sz = ChildSize(child, inner.size());
        const int w = sz.width() > 0 ? sz.width() : inner.width() - pad.left() - pad.right();
        const int h = sz.height() > 0 ? sz.height() : inner.height() - pad.top() - pad.bottom();
        child->SetPos(QRect(inner.left() + pad.left(), inner.top() + pad.top() - m_scrollY,
                            qMax(0, w), qMax(0, h)));
        // A child without a height adds up to exactly the inner height here, so it creates no
        // scroll range by itself.
        bottom = qMax(bottom, pad.top() + h + pad.bottom());
    }
    return bottom;
}

void CContainerUI::SetPos(const QRect& rc) {
    CControlUI::SetPos(rc);
    // Needs the rectangle stored by the base call, because InnerRect reads it. The offset can be
    // checked only after this pass, which measures the content.
    m_contentHeight = LayoutChildren(InnerRect());
    if (m_bVScroll) {
        const int clamped = qBound(0, m_scrollY, GetScrollRange());
        // When the content has shrunk, the children were just placed with an offset that is now
        // too large. With offset 300, content 400 and view 200, the offset drops to 200 and a
        // second pass places them again.
        if (clamped != m_scrollY) {
            m_scrollY = clamped;
            m_contentHeight = LayoutChildren(InnerRect());
        }
    } else {
        m_scrollY = 0;
    }
}

QRect CContainerUI::ScrollBarRect() const {
    if (!m_bVScroll || GetScrollRange() <= 0)
        return {};
    const QRect inner = InnerRect();
    const int trackH = inner.height();
    // The thumb takes the same part of the track as the view does of the content: a view of 200 on
    // 800 pixels gives 50. At least 24 pixels are kept so it can still be grabbed.
    const int thumbH = qMax(24, trackH * inner.height() / qMax(1, m_contentHeight));
    const int y = inner.top() + (trackH - thumbH) * m_scrollY / qMax(1, GetScrollRange());
    return QRect(m_rcItem.right() - kScrollBarWidth - 1, y, kScrollBarWidth, thumbH);
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (m_bVScroll && GetScrollRange() > 0) {
        if (event.Type == UIEVENT_SCROLLWHEEL) {
            // A wheel delta of 120 moves the content 48 pixels, and a positive delta moves towards
            // the top. SetScrollPos limits the result.
            SetScrollPos(m_scrollY - event.wheelDelta / 120 * kWheelStep);
            return;
        }
        const QRect bar = ScrollBarRect();
        // The grab area is wider than the drawn thumb. FindControlAt leaves out the same area when
        // it asks the children, so the press reaches this container; change both together.
        if (event.Type == UIEVENT_BUTTONDOWN && bar.adjusted(-4, 0, 2, 0).contains(event.ptMouse)) {
            m_draggingScroll = true;
            // Remembers where inside the thumb it was grabbed, so the thumb does not jump to the
            // pointer on the first move.
            m_dragOffset = event.ptMouse.y() - bar.top();
            return;
        }
        if (event.Type == UIEVENT_MOUSEMOVE && m_draggingScroll) {
            const QRect inner = InnerRect();
            const int travel = qMax(1, inner.height() - bar.height());
            const int top = event.ptMouse.y() - m_dragOffset - inner.top();
            // The inverse of ScrollBarRect: with a view of 200, a thumb of 50 and a range of 600,
            // the travel is 150, so a thumb top 75 pixels down gives offset 300.
            SetScrollPos(top * GetScrollRange() / travel);
            return;
        }
        if (event.Type == UIEVENT_BUTTONUP && m_draggingScroll) {
            m_draggingScroll = false;
            return;
        }
    }
    // Evaluated before the base handler runs, since that handler may change m_bPushed; the click
    // is reported after it.
    const bool released = event.Type == UIEVENT_BUTTONUP && m_bPushed &&
                          m_rcItem.contains(event.ptMouse) && IsEnabled();
    CControlUI::DoEvent(event);
    if (released)
        NotifyClickOfArea();
}

void CContainerUI::NotifyClickOfArea() {
    // A click on the free space of a container counts for the nearest container, itself or
    // above, whose skin asks for clicks.
    for (CControlUI* control = this; control; control = control->GetParent()) {
        auto* container = dynamic_cast<CContainerUI*>(control);
        if (container && container->m_bNotifyClick) {
            container->Notify(DUI_MSGTYPE_CLICK);
            return;
        }
    }
}

void CContainerUI::DoPaint(QPainter& painter, const QRect& dirty) {
    const QRect clip = dirty.intersected(m_rcItem);
    if (clip.isEmpty())
        return;
    PaintBkColor(painter);
    PaintBkImage(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    // Only a scrolling container limits its children to the inner rectangle, because scrolled
    // children can lie partly outside it. Otherwise they may also paint over the inset.
    const QRect inner = m_bVScroll ? InnerRect().intersected(clip) : clip;
    if (inner.isEmpty()) {
        PaintBorder(painter);
        return;
    }
    const bool clipChildren = m_bVScroll;
    if (clipChildren) {
        painter.save();
        painter.setClipRect(inner, Qt::IntersectClip);
    }
    for (CControlUI* child : m_items) {
        if (child->IsOwnVisible() && child->GetPos().intersects(inner))
            child->DoPaint(painter, inner);
    }
    if (clipChildren)
        painter.restore();
    // Drawn after the children and outside their clip, so it lies on top of them and may stand in
    // the inset. The border follows last.
    const QRect bar = ScrollBarRect();
    if (!bar.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, m_draggingScroll ? 110 : 60));
        painter.drawRoundedRect(QRectF(bar), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    PaintBorder(painter);
}

bool CContainerUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("notify")) {
        // The attribute can only switch clicks on; any other value is rejected and leaves the flag
        // as it was.
        if (value != QLatin1String("click"))
            return false;
        m_bNotifyClick = true;
    } else if (name == QLatin1String("inset")) {
        return AssignFour(value, m_rcInset);
    } else if (name == QLatin1String("childpadding")) {
        return AssignInt(value, m_iChildPadding);
    } else if (name == QLatin1String("vscrollbar")) {
        const auto v = ParseBool(value);
        if (!v)
            return false;
        m_bVScroll = *v;
    } else if (name == QLatin1String("mousechild")) {
        const auto v = ParseBool(value);
        if (!v)
            return false;
        m_bMouseChildEnabled = *v;
    } else if (name == QLatin1String("childalign") || name == QLatin1String("childvalign")) {
        // Both names write the same field, as only the direction across the layout is aligned. If
        // a skin sets both, the later one wins.
        if (value == QLatin1String("left") || value == QLatin1String("top"))
            m_childAlign = 0;
        else if (value == QLatin1String("center") || value == QLatin1String("vcenter"))
            m_childAlign = 1;
        else if (value == QLatin1String("right") || value == QLatin1String("bottom"))
            m_childAlign = 2;
        else
            return false;
    } else {
        return CControlUI::ApplyAttribute(name, value);
    }
    return true;
}

CControlUI* CContainerUI::FindControlAt(const QPoint& pt) {
    if (!IsVisible() || !m_rcItem.contains(pt))
        return nullptr;
    if (!ScrollBarRect().adjusted(-4, 0, 2, 0).contains(pt) && m_bMouseChildEnabled) {
        // Children scrolled out of view keep rectangles outside the inner area and must not be hit
        // there. Floats do not scroll, so they are exempt.
        const bool insideView = !m_bVScroll || InnerRect().contains(pt);
        for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
            if (!insideView && !(*it)->IsFloat())
                continue;
            if (CControlUI* hit = (*it)->FindControlAt(pt))
                return hit;
        }
    }
    // Null for a container that ignores the mouse lets the caller's loop go on to the sibling
    // underneath.
    return m_bMouseEnabled ? this : nullptr;
}

void CContainerUI::VisitTree(const std::function<void(CControlUI*)>& visit) {
    visit(this);
    // Parents come before their children. visit must not add or remove items of a container being
    // walked, as the loop holds iterators into its list.
    for (CControlUI* child : m_items)
        child->VisitTree(visit);
}

void CContainerUI::ReloadText() {
    CControlUI::ReloadText();
}

namespace {

// Looks the label up by interface name; callers treat null as a control without text.
CLabelUI* AsText(CControlUI* control) {
    return static_cast<CLabelUI*>(control->GetInterface(QStringLiteral("Label")));
}

// Gives the children without a width (lengths 0) the free space so that each gets at least
// what its text needs where the row has room: the widest wants are met first, the rest share
// what is left evenly. When the wants exceed the room, each gets its part of it by its want.
void ShareStretch(QList<int>& lengths, const QList<int>& wants, int free) {
    QList<int> stretch;
    int wanted = 0;
    for (int i = 0; i < lengths.size(); ++i) {
        if (lengths[i] == 0) {
            stretch.append(i);
            wanted += wants[i];
        }
    }
    if (stretch.isEmpty() || free <= 0)
        return;
    const int even = free / int(stretch.size());
    // Every text fits an even share, so the lengths stay 0 and LayoutLine does the even split
    // itself.
    if (std::none_of(stretch.cbegin(), stretch.cend(), [&](int i) { return wants[i] > even; }))
        return;
    if (wanted >= free) {
        int left = free;
        for (int k = 0; k < stretch.size(); ++k) {
            const int i = stretch[k];
            // With 100 free and wants of 120 and 80, the lengths become 60 and 40. The last child
            // takes the remainder, so no pixel is lost to rounding.
            lengths[i] = k + 1 == stretch.size() ? left : int(qint64(free) * wants[i] / wanted);
            left -= lengths[i];
        }
        return;
    }
    // Widest first, so what remains is still enough for the others. With 300 free and wants of
    // 200, 40 and 30, the first gets 200 and the other two 50 each.
    std::sort(stretch.begin(), stretch.end(), [&](int a, int b) { return wants[a] > wants[b]; });
    int left = free;
    for (int k = 0; k < stretch.size(); ++k) {
        const int i = stretch[k];
        const int count = int(stretch.size()) - k;
        const int share = left / count;
        lengths[i] = qMax(wants[i], k + 1 == stretch.size() ? left : share);
        left -= lengths[i];
    }
}

} // namespace

// Widths along a row for its text controls. A control whose text does not fit its fixed width
// takes what the row has spare: first the free space beyond what the children without a width
// need for their own texts, then width that bare texts (nothing drawn behind them) do not
// need. The children without a width then share the rest, each getting its text's width where
// there is room.
void CContainerUI::ShareRowForText(QList<int>& lengths, const QList<CControlUI*>& children,
                                   int free) const {
    QList<int> wants(children.size(), 0);
    int deficit = 0;
    int stretchWants = 0;
    for (int i = 0; i < children.size(); ++i) {
        const CLabelUI* label = AsText(children[i]);
        if (!label)
            continue;
        // Text wider than the control's maximum width does not count, as the control could not use
        // the room. Controls that are not labels keep a want of 0.
        wants[i] = qMin(label->TextNeededWidth(), label->GetMaxWidth());
        if (lengths[i] > 0)
            deficit += qMax(0, wants[i] - lengths[i]);
        else
            stretchWants += wants[i];
    }
    // What the row lacks for its texts: the fixed controls' deficits and what the stretching
    // ones need beyond the free space. Bare texts give up width they do not need towards it.
    const int lacking = deficit + qMax(0, stretchWants - free);
    for (int i = 0, given = 0; i < children.size() && given < lacking; ++i) {
        const CLabelUI* label = AsText(children[i]);
        if (!label || lengths[i] <= 0 || wants[i] >= lengths[i] || label->HasBackdrop())
            continue;
        // Gives no more than is still lacking, and does not go below the label's text or minimum
        // width.
        const int give = qMin(lengths[i] - qMax(wants[i], label->GetMinWidth()), lacking - given);
        if (give > 0) {
            lengths[i] -= give;
            free += give;
            given += give;
        }
    }
    // Never more than the deficit. With no deficit it is 0 and the loop below does not run, which
    // also keeps its division from having a zero divisor.
    const int grow = qBound(0, free - stretchWants, deficit);
    for (int i = 0, given = 0; i < children.size() && given < grow; ++i) {
        if (lengths[i] <= 0 || wants[i] <= lengths[i])
            continue;
        const int need = wants[i] - lengths[i];
        // Each label gets a part by its need; the + 1 makes up for rounding down and the cap stops
        // the sum at grow. Needs of 10 and 20 with 15 to give yield 6 and 9.
        const int take = qMin(int(qint64(need) * grow / deficit) + 1, qMin(need, grow - given));
        lengths[i] += take;
        free -= take;
        given += take;
    }
    ShareStretch(lengths, wants, free);
}

// One row or column: fixed sizes first, the rest shared by the children without one; across
// the line a child fills or is aligned by childalign. Returns the content height.
int CContainerUI::LayoutLine(const QRect& inner, bool vertical) {
    // These helpers name sizes and margins along and across the line, so one body serves both rows
    // and columns.
    auto along = [vertical](QSize s) { return vertical ? s.height() : s.width(); };
    auto across = [vertical](QSize s) { return vertical ? s.width() : s.height(); };
    auto before = [vertical](const QMargins& m) { return vertical ? m.top() : m.left(); };
    auto after = [vertical](const QMargins& m) { return vertical ? m.bottom() : m.right(); };
    auto sideA = [vertical](const QMargins& m) { return vertical ? m.left() : m.top(); };
    auto sideB = [vertical](const QMargins& m) { return vertical ? m.right() : m.bottom(); };
    QList<CControlUI*> children;
    QList<QSize> sizes;
    QList<int> lengths;
    int margins = 0;
    for (CControlUI* child : m_items) {
        if (child->IsFloat() || !child->IsOwnVisible())
            continue;
        const QMargins& pad = child->GetPadding();
        children.append(child);
        sizes.append(ChildSize(child, inner.size()));
        lengths.append(qMax(0, along(sizes.last())));
        margins += before(pad) + after(pad);
    }
    margins += qMax(0, int(children.size()) - 1) * m_iChildPadding;
    // A lambda because the total is needed twice: ShareRowForText changes the lengths in between.
    auto fixedTotal = [&] {
        int total = margins;
        for (int length : lengths)
            total += length;
        return total;
    };
    if (!vertical)
        ShareRowForText(lengths, children, along(inner.size()) - fixedTotal());
    const int stretchCount0 = int(std::count(lengths.cbegin(), lengths.cend(), 0));
    int stretchCount = stretchCount0;
    const int free = qMax(0, along(inner.size()) - fixedTotal());
    // Children whose length is still 0 split the free space: 181 pixels for two give 90 and 91, as
    // the last one also takes the remainder.
    const int share = stretchCount > 0 ? free / stretchCount : 0;
    const int remainder = stretchCount > 0 ? free - share * stretchCount : 0;
    // Only a column starts higher by the scroll offset; a row subtracts it from each child's top
    // instead. The return value is measured from start, so the content height does not depend on
    // scrolling.
    const int start = (vertical ? inner.top() : inner.left()) - (vertical ? m_scrollY : 0);
    int pos = start;
    int extent = 0;
    for (CControlUI* child : m_items) {
        if (child->IsFloat())
            PlaceFloat(child);
    }
    for (int i = 0; i < children.size(); ++i) {
        CControlUI* child = children[i];
        if (i > 0)
            pos += m_iChildPadding;
        const QMargins& pad = child->GetPadding();
        const QSize sz = sizes[i];
        int length = lengths[i];
        if (length <= 0)
            length = share + (--stretchCount == 0 ? remainder : 0);
        const int room = across(inner.size()) - sideA(pad) - sideB(pad);
        // A child with a size across the line is cut to the room; one without fills it. In a room
        // of 80, a child of 30 is shifted by 25 when centred and by 50 at the end.
        const int thickness = across(sz) > 0 ? qMin(across(sz), qMax(0, room)) : room;
        int offset = sideA(pad);
        if (m_childAlign == 1)
            offset += (room - thickness) / 2;
        else if (m_childAlign == 2)
            offset += room - thickness;
        const int a = pos + before(pad);
        if (vertical)
            child->SetPos(QRect(inner.left() + offset, a, qMax(0, thickness), qMax(0, length)));
        else
            child->SetPos(
                QRect(a, inner.top() + offset - m_scrollY, qMax(0, length), qMax(0, thickness)));
        pos += before(pad) + length + after(pad);
        extent = qMax(extent, sideA(pad) + thickness + sideB(pad));
    }
    // A column's height is the whole run including margins and gaps, a row's that of its tallest
    // child with margins.
    return vertical ? pos - start : extent;
}

// ---- vertical and horizontal layouts ----

QString CVerticalLayoutUI::GetClass() const {
    return QStringLiteral("VerticalLayoutUI");
}

void* CVerticalLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("VerticalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

int CVerticalLayoutUI::LayoutChildren(const QRect& inner) {
    return LayoutLine(inner, true);
}

QString CHorizontalLayoutUI::GetClass() const {
    return QStringLiteral("HorizontalLayoutUI");
}

void* CHorizontalLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("HorizontalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

int CHorizontalLayoutUI::LayoutChildren(const QRect& inner) {
    return LayoutLine(inner, false);
}

// ---- tab layout ----

QString CTabLayoutUI::GetClass() const {
    return QStringLiteral("TabLayoutUI");
}

void* CTabLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("TabLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

void CTabLayoutUI::ApplySelection() {
    // Sets every page, so an index that matches none hides them all.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->SetVisible(i == m_iCurSel);
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= m_items.size())
        return false;
    // Called before the index changes, so GetCurSel still gives the old page inside the handler.
    // It also runs when the page is already the selected one.
    if (m_selectHandler)
        m_selectHandler(index);
    m_iCurSel = index;
    ApplySelection();
    NeedUpdate();
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    return SelectItem(GetItemIndex(control));
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // The insertion leaves the selected index alone, so the new page is hidden unless it landed on
    // that index.
    ApplySelection();
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
    // Looked up first, because the base call deletes the control.
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control))
        return false;
    // Keeps the same page selected: with page 2 selected, removing page 0 makes it index 1. If the
    // selected page itself goes, the index names the page after it, or the new last one.
    if (index < m_iCurSel)
        --m_iCurSel;
    m_iCurSel = qMin(m_iCurSel, GetCount() - 1);
    ApplySelection();
    return true;
}

void CTabLayoutUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_iCurSel = 0;
}

bool CTabLayoutUI::ApplyAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("selectedid")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        // Stored without a range check and without calling the handler. A skin may name a page
        // that does not exist yet; AddAt applies the selection again as pages arrive.
        m_iCurSel = *v;
        ApplySelection();
        return true;
    }
    return CContainerUI::ApplyAttribute(name, value);
}

} // namespace velqor::dui
