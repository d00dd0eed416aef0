/*
 * Implements lists, their rows and the combo box. A row knows its index and its owner, and takes
 * the height, font, padding and colours it lacks from the owner's ListItemStyle. Both list and
 * combo keep the selection as an index, so adding, removing or moving rows must renumber them and
 * correct m_iCurSel in the same step. SelectItem changes the row states and the index before it
 * notifies, so a handler already reads the new selection. The combo never lays out its rows; a
 * popup paints them from the combo's items and reports the choice through SelectItem.
 */
#include "platform/dui/List.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace velqor::dui {

// Null for a null control or one that is not a list row. The void pointer is cast back without
// adjustment, so a row's GetInterface must return exactly an IListItemUI pointer for "ListItem".
IListItemUI* AsListItem(CControlUI* control) {
    if (!control)
        return nullptr;
    return static_cast<IListItemUI*>(control->GetInterface(QStringLiteral("ListItem")));
}

// Uses two results: known tells whether the name is a style attribute at all, and the return value
// whether its value parsed. Callers pass a name on to their base class only when known is false,
// so a bad value is refused instead of being looked up again.
bool SetListStyleAttribute(ListItemStyle& style, const QString& name, const QString& value,
                           bool& known) {
    known = true;
    if (name == QLatin1String("itemfont"))
        return AssignInt(value, style.font);
    if (name == QLatin1String("itemheight"))
        return AssignInt(value, style.height);
    if (name == QLatin1String("itemtextpadding"))
        return AssignFour(value, style.textPadding);
    if (name == QLatin1String("itemround"))
        return AssignInt(value, style.round);
    if (name == QLatin1String("itemtextcolor"))
        return AssignColor(value, style.textColor);
    if (name == QLatin1String("itemselectedtextcolor"))
        return AssignColor(value, style.selectedTextColor);
    if (name == QLatin1String("itemhotbkcolor"))
        return AssignColor(value, style.hotBkColor);
    if (name == QLatin1String("itemselectedbkcolor"))
        return AssignColor(value, style.selectedBkColor);
    if (name == QLatin1String("itembkcolor"))
        return AssignColor(value, style.bkColor);
    known = false;
    return false;
}

// Selection wins over hover, and hover over the plain colour. A row without an owner has no style
// and is not painted.
void PaintListItemBackground(QPainter& painter, const QRect& rc, const IListItemUI& item,
                             bool hot) {
    const IListOwnerUI* owner = item.GetOwner();
    if (!owner)
        return;
    const ListItemStyle& style = owner->GetItemStyle();
    quint32 color = style.bkColor;
    if (item.IsSelected())
        color = style.selectedBkColor;
    else if (hot)
        color = style.hotBkColor;
    // The top byte is alpha: 0x00FFFFFF draws nothing, 0xFF202020 is solid.
    if ((color >> 24) == 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(color));
    // The inset leaves a gap of two pixels between the backgrounds of neighbouring rows.
    painter.drawRoundedRect(QRectF(rc).adjusted(2, 1, -2, -1), style.round, style.round);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// The index is the position among all children, so a child that is not a list row still uses up a
// number. Rows before from must already be right: after an insert or removal at 3, rows 0 to 2
// have not moved.
void RenumberListItems(const QList<CControlUI*>& items, IListOwnerUI* owner, int from) {
    for (int i = qMax(0, from); i < items.size(); ++i) {
        if (IListItemUI* item = AsListItem(items[i])) {
            item->SetIndex(i);
            item->SetOwner(owner);
        }
    }
}

// ---- label rows ----

CListLabelElementUI::CListLabelElementUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
}

QString CListLabelElementUI::GetClass() const {
    return QStringLiteral("ListLabelElementUI");
}

void* CListLabelElementUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ListLabelElement"))
        return this;
    return CListRowUI<CLabelUI>::GetInterface(name);
}

QSize CListLabelElementUI::EstimateSize(QSize available) {
    QSize sz = CLabelUI::EstimateSize(available);
    // A height of 0 counts as not set and takes the list's itemheight.
    if (sz.height() == 0 && m_pOwner)
        sz.setHeight(m_pOwner->GetItemStyle().height);
    return sz;
}

// For an enabled row the list's selected colour beats even the row's own colour, while the list's
// normal colour only fills in when the row has none. Disabled rows use the label's rules.
quint32 CListLabelElementUI::CurrentTextColor() const {
    if (m_pOwner && IsEnabled()) {
        const ListItemStyle& s = m_pOwner->GetItemStyle();
        if (m_bItemSelected && s.selectedTextColor)
            return s.selectedTextColor;
        if (m_dwTextColor == 0 && s.textColor)
            return s.textColor;
    }
    return CLabelUI::CurrentTextColor();
}

void CListLabelElementUI::PaintText(QPainter& painter) {
    const int font = (m_iFont < 0 && m_pOwner) ? m_pOwner->GetItemStyle().font : m_iFont;
    // Four zero margins count as not set, so a row cannot ask for zero padding when its list
    // defines some.
    const QMargins pad = (m_rcTextPadding.isNull() && m_pOwner)
                             ? m_pOwner->GetItemStyle().textPadding
                             : m_rcTextPadding;
    DrawText(painter, m_pManager, m_rcItem.marginsRemoved(pad), GetText(), CurrentTextColor(), font,
             m_uTextStyle, m_bShowHtml);
}

// ---- container rows ----

QString CListContainerElementUI::GetClass() const {
    return QStringLiteral("ListContainerElementUI");
}

void* CListContainerElementUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ListContainerElement"))
        return this;
    return CListRowUI<CHorizontalLayoutUI>::GetInterface(name);
}

// ---- list ----

CListUI::CListUI() {
    m_bVScroll = true;
}

QString CListUI::GetClass() const {
    return QStringLiteral("ListUI");
}

void* CListUI::GetInterface(const QString& name) {
    if (name == QLatin1String("List"))
        return this;
    // The cast must come before the conversion to void: with several base classes the IListOwnerUI
    // part can lie at another address than the list, and the caller casts straight back to it.
    if (name == QLatin1String("IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index))
        return false;
    RenumberListItems(m_items, this, index);
    // A row put at or before the selected one pushes it down: with 2 selected, an insert at 1
    // makes it 3. No selection (-1) stays as it is.
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CListUI::RemoveAt(int index) {
    if (!CVerticalLayoutUI::RemoveAt(index))
        return false;
    RenumberListItems(m_items, this, index);
    // Removing the selected row leaves the list with no selection and raises no notification;
    // CComboUI picks a neighbour instead.
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    return true;
}

void CListUI::RemoveAll() {
    CVerticalLayoutUI::RemoveAll();
    m_iCurSel = -1;
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    // The selected control is remembered rather than its index, because moving any row can shift
    // the others. Its new index is looked up after the move.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CVerticalLayoutUI::SetItemIndex(control, index))
        return false;
    RenumberListItems(m_items, this, 0);
    m_iCurSel = selected ? GetItemIndex(selected) : -1;
    return true;
}

// Selecting the current row again succeeds without a notification. A negative index clears the
// selection, also silently, and an index past the end is refused with the old selection kept.
bool CListUI::SelectItem(int index, bool takeFocus, bool notify) {
    if (index == m_iCurSel)
        return true;
    if (index >= GetCount())
        return false;
    if (IListItemUI* old = AsListItem(GetItemAt(m_iCurSel)))
        old->SelectItemState(false);
    // Set before the row state, the scrolling and the notification, all of which may lead back to
    // code that asks for the selection.
    m_iCurSel = index < 0 ? -1 : index;
    if (IListItemUI* item = AsListItem(GetItemAt(m_iCurSel))) {
        item->SelectItemState(true);
        EnsureVisible(m_iCurSel);
    }
    if (takeFocus && m_pManager && m_iCurSel >= 0)
        m_pManager->SetFocus(this);
    if (notify && m_iCurSel >= 0)
        Notify(DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel));
    return true;
}

void CListUI::EnsureVisible(int index) {
    CControlUI* item = GetItemAt(index);
    if (!item || m_rcItem.isEmpty())
        return;
    // The layout is brought up to date first, because the row's position is read right after it
    // and a new row may not have been placed yet.
    if (m_pManager)
        m_pManager->UpdateLayout();
    CContainerUI::EnsureVisible(item->GetPos());
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN) {
        // With nothing selected, m_iCurSel + 1 is 0 and Down picks the first row. At either end
        // the key is not used up and goes on to the base class.
        if (event.key == Qt::Key_Down && m_iCurSel + 1 < GetCount()) {
            SelectItem(m_iCurSel + 1);
            return;
        }
        if (event.key == Qt::Key_Up && m_iCurSel > 0) {
            SelectItem(m_iCurSel - 1);
            return;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}

bool CListUI::ApplyAttribute(const QString& name, const QString& value) {
    bool known = false;
    const bool ok = SetListStyleAttribute(m_style, name, value, known);
    if (known)
        return ok;
    return CVerticalLayoutUI::ApplyAttribute(name, value);
}

// ---- combo box ----

namespace {

// The drop-down list of a combo box: a popup that paints the combo's rows.
class ComboDropDown : public QWidget {
public:
    // Qt deletes the popup once it is closed, so no owner frees it. The translucent background
    // keeps the corners outside the rounded frame clear. The hot row starts on the current
    // selection, so the arrow keys continue from there.
    ComboDropDown(CComboUI* combo, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_combo(combo) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        m_hot = combo->GetCurSel();
    }

    // Maps a popup position to a row, or -1 outside the rows. With rows 30 high and scrolled by
    // 60, y 70 gives (70 - 4 + 60) / 30 = 4.
    int RowAt(const QPoint& pt) const {
        const int row = (pt.y() - kInset + m_scroll) / RowHeight();
        return (row >= 0 && row < m_combo->GetCount() && rect().contains(pt)) ? row : -1;
    }
    // The minimum of 16 also keeps RowAt from dividing by zero when the style has no height.
    int RowHeight() const { return qMax(16, m_combo->GetItemStyle().height); }
    static constexpr int kInset = 4;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x3A, 0x3F, 0x4B), 1));
        p.setBrush(QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const ListItemStyle& style = m_combo->GetItemStyle();
        const int h = RowHeight();
        // Keeps half-scrolled rows from painting over the frame.
        p.setClipRect(rect().adjusted(1, kInset, -1, -kInset));
        for (int i = 0; i < m_combo->GetCount(); ++i) {
            const QRect row(kInset, kInset + i * h - m_scroll, width() - 2 * kInset, h);
            if (row.bottom() < 0 || row.top() > height())
                continue;
            const bool selected = i == m_combo->GetCurSel();
            if (i == m_hot || selected) {
                p.setPen(Qt::NoPen);
                // Here hover wins over selection, the reverse of PaintListItemBackground, so the
                // row that Return would choose stands out.
                p.setBrush(ToQColor(i == m_hot ? style.hotBkColor : style.selectedBkColor));
                p.drawRoundedRect(QRectF(row), style.round, style.round);
            }
            CControlUI* item = m_combo->GetItemAt(i);
            quint32 color = style.textColor ? style.textColor : 0xFFE6E8EE;
            if (selected && style.selectedTextColor)
                color = style.selectedTextColor;
            DrawText(p, m_combo->GetManager(), row.marginsRemoved(style.textPadding),
                     item ? item->GetText() : QString(), color, style.font,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, false);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int row = RowAt(e->position().toPoint());
        // Repaints only when the row changes; leaving the rows gives -1 and takes the highlight
        // away.
        if (row != m_hot) {
            m_hot = row;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int row = RowAt(e->position().toPoint());
        // A release on the inner edge, where there is no row, leaves the popup open; one outside
        // closes it without a choice.
        if (row < 0) {
            if (!rect().contains(e->position().toPoint()))
                close();
            return;
        }
        CComboUI* combo = m_combo;
        // Closed before the selection, so handlers of the notification run with the popup gone and
        // may change or empty the combo.
        close();
        combo->SelectItem(row, false, true);
    }
    void wheelEvent(QWheelEvent* e) override {
        const int content = m_combo->GetCount() * RowHeight() + 2 * kInset;
        // One wheel notch is 120 and moves one row. The upper bound stops at the last row: ten
        // rows of 30 make 308, so a popup 200 high scrolls by at most 108, and one that shows
        // everything does not scroll.
        m_scroll = qBound(0, m_scroll - e->angleDelta().y() / 120 * RowHeight(),
                          qMax(0, content - height()));
        update();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            close();
        } else if (e->key() == Qt::Key_Return && m_hot >= 0) {
            CComboUI* combo = m_combo;
            const int row = m_hot;
            close();
            combo->SelectItem(row, false, true);
        } else if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
            // From no hot row (-1), Down and Up both land on row 0. The highlight stops at the
            // ends instead of wrapping.
            m_hot = qBound(0, m_hot + (e->key() == Qt::Key_Down ? 1 : -1), m_combo->GetCount() - 1);
            update();
        }
    }

private:
    CComboUI* m_combo;
    int m_hot = -1;
    int m_scroll = 0;
};

} // namespace

CComboUI::CComboUI() {
    m_nBorderRound = 6;
}

CComboUI::~CComboUI() {
    // The popup holds a plain pointer to the combo and must not outlive it on screen.
    HideDropDown();
}

QString CComboUI::GetClass() const {
    return QStringLiteral("ComboUI");
}

void* CComboUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Combo"))
        return this;
    if (name == QLatin1String("IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

QString CComboUI::GetText() const {
    // The closed box shows the selected row's text; with no selection it falls back to the combo's
    // own text.
    if (CControlUI* item = GetItemAt(m_iCurSel))
        return item->GetText();
    return CContainerUI::GetText();
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    RenumberListItems(m_items, this, index);
    if (m_iCurSel >= index) {
        ++m_iCurSel;
    } else if (m_iCurSel < 0 && index == m_iInitialSel) {
        m_iCurSel = index;
        if (IListItemUI* item = AsListItem(control))
            item->SelectItemState(true);
    }
    return true;
}

bool CComboUI::RemoveAt(int index) {
    if (!CContainerUI::RemoveAt(index))
        return false;
    RenumberListItems(m_items, this, index);
    if (index < m_iCurSel) {
        --m_iCurSel;
    } else if (index == m_iCurSel) {
        // Reset first, because SelectItem returns at once when the index equals m_iCurSel, and the
        // next row now has that same index.
        m_iCurSel = -1;
        // The row that moved up is chosen, or the new last one: with three rows and 2 selected,
        // removing it gives min(2, 1) = 1. This choice is notified. Removing the only row gives -1
        // and leaves nothing selected.
        const int next = qMin(index, GetCount() - 1);
        if (next >= 0)
            SelectItem(next, false, true);
    }
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    // The popup paints from the combo's rows, so it goes before they do.
    HideDropDown();
    CContainerUI::RemoveAll();
    m_iCurSel = -1;
    Invalidate();
}

// Works like CListUI::SelectItem, but ignores the focus argument and scrolls nothing, since the
// rows have no place in the window.
bool CComboUI::SelectItem(int index, bool, bool notify) {
    if (index == m_iCurSel)
        return true;
    if (index >= GetCount())
        return false;
    if (IListItemUI* old = AsListItem(GetItemAt(m_iCurSel)))
        old->SelectItemState(false);
    m_iCurSel = index < 0 ? -1 : index;
    if (IListItemUI* item = AsListItem(GetItemAt(m_iCurSel)))
        item->SelectItemState(true);
    Invalidate();
    if (notify && m_iCurSel >= 0)
        Notify(DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel));
    return true;
}

// Needs a host widget and at least one row; otherwise the call does nothing. A popup still open is
// closed and a new one built, so row count and size are always fresh.
void CComboUI::ShowDropDown() {
    if (!m_pManager || !m_pManager->GetHostWidget() || GetCount() == 0)
        return;
    HideDropDown();
    QWidget* host = m_pManager->GetHostWidget();
    auto* drop = new ComboDropDown(this, host);
    // Five rows of 30 need 150 + 8 = 158 pixels; m_dropHeight caps that, and the popup scrolls the
    // rest.
    const int rows = GetCount() * drop->RowHeight() + 2 * ComboDropDown::kInset;
    // A popup is a top-level window and is placed in screen coordinates, while m_rcItem is
    // relative to the host.
    const QPoint at = host->mapToGlobal(QPoint(m_rcItem.left(), m_rcItem.bottom() + 3));
    drop->setGeometry(at.x(), at.y(), m_rcItem.width(), qMin(rows, m_dropHeight));
    m_dropDown = drop;
    drop->show();
}

void CComboUI::HideDropDown() {
    // Closing also has Qt delete the popup, so the pointer is simply dropped.
    if (m_dropDown)
        m_dropDown->close();
    m_dropDown = nullptr;
}

bool CComboUI::IsDroppedDown() const {
    return m_dropDown && m_dropDown->isVisible();
}

bool CComboUI::Activate() {
    // A combo that its base class refuses to activate neither opens nor closes its list.
    if (!CControlUI::Activate())
        return false;
    if (IsDroppedDown())
        HideDropDown();
    else
        ShowDropDown();
    return true;
}

void CComboUI::SetPos(const QRect& rc) {
    CControlUI::SetPos(rc); // rows are shown in the drop-down only
}

void CComboUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_BUTTONUP: {
        // Read before the base call, which may clear it. The list toggles only if the press began
        // on the combo and the release is still inside it.
        const bool wasPushed = m_bPushed;
        CControlUI::DoEvent(event);
        if (wasPushed && m_rcItem.contains(event.ptMouse))
            Activate();
        return;
    }
    case UIEVENT_KEYDOWN:
        // The arrows change the selection directly, without opening the list. Keys end here and
        // are not passed to the base class, whether used or not.
        if (event.key == Qt::Key_Down && m_iCurSel + 1 < GetCount())
            SelectItem(m_iCurSel + 1);
        else if (event.key == Qt::Key_Up && m_iCurSel > 0)
            SelectItem(m_iCurSel - 1);
        else if (event.key == Qt::Key_Space || event.key == Qt::Key_Return)
            Activate();
        return;
    case UIEVENT_SCROLLWHEEL:
        CControlUI::DoEvent(event);
        return;
    default:
        // Goes to CControlUI, not to the direct base CContainerUI, so that the combo behaves as a
        // single control instead of a container of rows.
        CControlUI::DoEvent(event);
    }
}

CControlUI* CComboUI::FindControlAt(const QPoint& pt) {
    // Skips the container's version so that a hit inside the box is the combo itself, never one of
    // its rows.
    return CControlUI::FindControlAt(pt);
}

// Paints background, image, text, arrow and border in this order, so the border stays on top. The
// rows are not drawn here.
void CComboUI::DoPaint(QPainter& painter, const QRect& dirty) {
    if (!dirty.intersects(m_rcItem))
        return;
    quint32 bk = m_dwBackColor ? m_dwBackColor : 0xFF1E2129;
    if (m_bHot && m_dwHotBkColor)
        bk = m_dwHotBkColor;
    FillRounded(painter, m_rcItem, bk);
    PaintBkImage(painter);
    quint32 color = m_dwTextColor ? m_dwTextColor
                                  : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFFE6E8EE);
    // Comes after the normal choice so that a disabled combo is greyed even when it has its own
    // text colour.
    if (!IsEnabled())
        color = m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFF6B7080;
    // Nothing here reserves room for the arrow; the right text padding has to keep long texts
    // clear of it.
    DrawText(painter, m_pManager, m_rcItem.marginsRemoved(m_rcTextPadding), GetText(), color,
             m_iFont, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, false);
    // Chevron.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ToQColor(color), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The arrow is a V 8 wide and 4 high, centred 16 pixels from the right edge. The painter is
    // saved around it so that pen and antialiasing do not carry over to the border.
    const QPointF c(m_rcItem.right() - 16, m_rcItem.center().y() + 1);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-4, -2));
    chevron.lineTo(c + QPointF(0, 2));
    chevron.lineTo(c + QPointF(4, -2));
    painter.drawPath(chevron);
    painter.restore();
    PaintBorder(painter);
}

bool CComboUI::ApplyAttribute(const QString& name, const QString& value) {
    bool known = false;
    // The item attributes style the rows in the popup, while font, textcolor and textpadding below
    // style the closed box, so both sets may appear on one combo.
    const bool ok = SetListStyleAttribute(m_style, name, value, known);
    if (known)
        return ok;
    if (name == QLatin1String("dropboxheight")) {
        return AssignInt(value, m_dropHeight);
    } else if (name == QLatin1String("font")) {
        return AssignInt(value, m_iFont);
    } else if (name == QLatin1String("textcolor") || name == QLatin1String("hotbkcolor")) {
        return AssignColor(value,
                           (name == QLatin1String("textcolor") ? m_dwTextColor : m_dwHotBkColor));
    } else if (name == QLatin1String("textpadding")) {
        return AssignFour(value, m_rcTextPadding);
    } else if (name == QLatin1String("selectedid")) {
        const auto v = ParseInt(value);
        if (!v)
            return false;
        m_iInitialSel = *v; // applied when that row is added
    } else {
        return CContainerUI::ApplyAttribute(name, value);
    }
    return true;
}

} // namespace velqor::dui
