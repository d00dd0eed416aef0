#pragma once

// Lists and combo boxes. CListUI is a scrolling vertical list of elements (text rows
// CListLabelElementUI or container rows CListContainerElementUI); a click on a row selects it
// and the list raises "itemselect" with wParam = the row index. CComboUI shows its selected
// item and drops a list down on click.
//
// From code: SelectItem(i) notifies "itemselect" once when the selection changes;
// SelectItem(i, false, false) is silent. Removing a combo's selected item selects, with the
// notification, the item now at that position, or the one before it when it was the last.
// Removing a list's selected row leaves the list without a selection, silently.

#include "platform/dui/Container.h"
#include "platform/dui/Label.h"

#include <QPointer>
#include <QWidget>

namespace velqor::dui {

class CListElementUI;

// Looks shared by the rows of a list or combo box.
struct ListItemStyle {
    int font = -1;
    int height = 32;
    quint32 textColor = 0;
    quint32 selectedTextColor = 0;
    quint32 hotBkColor = 0xFF262A33;
    quint32 selectedBkColor = 0xFF2F3440;
    quint32 bkColor = 0;
    QMargins textPadding{12, 0, 8, 0};
    int round = 4;
};

class IListOwnerUI {
public:
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false, bool notify = true) = 0;
    virtual const ListItemStyle& GetItemStyle() const = 0;

protected:
    ~IListOwnerUI() = default;
};

// What every row of a list or combo box has.
class IListItemUI {
public:
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }
    IListOwnerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(IListOwnerUI* owner) { m_pOwner = owner; }
    bool IsSelected() const { return m_bItemSelected; }
    virtual void SelectItemState(bool selected) { m_bItemSelected = selected; }

protected:
    ~IListItemUI() = default;
    int m_iIndex = -1;
    IListOwnerUI* m_pOwner = nullptr;
    bool m_bItemSelected = false;
};

IListItemUI* AsListItem(CControlUI* control);

void PaintListItemBackground(QPainter& painter, const QRect& rc, const IListItemUI& item, bool hot);

// A row of a list: selects itself in its owner on a press and paints the owner's row look.
template <class Base>
class CListRowUI : public Base, public IListItemUI {
public:
    void* GetInterface(const QString& name) override {
        if (name == u"ListItem")
            return static_cast<IListItemUI*>(this);
        return Base::GetInterface(name);
    }
    void SelectItemState(bool selected) override {
        IListItemUI::SelectItemState(selected);
        this->Invalidate();
    }
    void DoEvent(TEventUI& event) override {
        Base::DoEvent(event);
        if (event.Type == UIEVENT_BUTTONDOWN && m_pOwner && this->IsEnabled())
            m_pOwner->SelectItem(m_iIndex, true, true);
    }
    bool IsCaptionDraggable() const override { return false; }

protected:
    void PaintBkColor(QPainter& painter) override {
        Base::PaintBkColor(painter);
        PaintListItemBackground(painter, this->GetPos(), *this, this->IsHot());
    }
};

class CListLabelElementUI : public CListRowUI<CLabelUI> {
public:
    CListLabelElementUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    QSize EstimateSize(QSize available) override;

protected:
    quint32 CurrentTextColor() const override;
    void PaintText(QPainter& painter) override;
};

class CListContainerElementUI : public CListRowUI<CHorizontalLayoutUI> {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false, bool notify = true) override;
    const ListItemStyle& GetItemStyle() const override { return m_style; }
    void EnsureVisible(int index);
    bool IsFocusable() const override { return IsEnabled(); }

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int index) override;
    void DoEvent(TEventUI& event) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;

protected:
    int m_iCurSel = -1;
    ListItemStyle m_style;
};

// Gives rows from index from on their index and owner.
void RenumberListItems(const QList<CControlUI*>& items, IListOwnerUI* owner, int from);

bool SetListStyleAttribute(ListItemStyle& style, const QString& name, const QString& value,
                           bool& known);

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    QString GetText() const override;
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false, bool notify = true) override;
    const ListItemStyle& GetItemStyle() const override { return m_style; }
    bool IsFocusable() const override { return IsEnabled(); }
    bool IsCaptionDraggable() const override { return false; }

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // Shows the drop-down list under the combo box; the chosen row is selected with notice.
    void ShowDropDown();
    void HideDropDown();
    bool IsDroppedDown() const;

    bool Activate() override;
    void SetPos(const QRect& rc) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const QRect& dirty) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;
    CControlUI* FindControlAt(const QPoint& pt) override;

private:
    void Renumber(int from);
    int m_iCurSel = -1;
    ListItemStyle m_style;
    int m_iInitialSel = -1;
    int m_dropHeight = 240;
    int m_iFont = -1;
    quint32 m_dwTextColor = 0;
    QMargins m_rcTextPadding{12, 0, 30, 0};
    quint32 m_dwHotBkColor = 0;
    QPointer<QWidget> m_dropDown;
};

} // namespace velqor::dui
