#pragma once

// Containers and layouts: CContainerUI (children fill its inner rectangle), the vertical and
// horizontal layouts, and CTabLayoutUI (one visible page at a time). A container may scroll
// vertically; it owns its children and deletes them. With notify="click" a container raises
// "click" when pressed and released on its free space, or on the free space of a container
// inside it that does not ask for clicks itself.

#include "platform/dui/Control.h"

#include <QList>
#include <functional>

namespace velqor::dui {

class IContainerUI {
public:
    virtual CControlUI* GetItemAt(int index) const = 0;
    virtual int GetItemIndex(CControlUI* control) const = 0;
    virtual bool SetItemIndex(CControlUI* control, int index) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* control) = 0;
    virtual bool AddAt(CControlUI* control, int index) = 0;
    virtual bool Remove(CControlUI* control) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI() = default;
    ~CContainerUI() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    // Removes and deletes the control.
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // The first control named name inside this container (not the container itself).
    CControlUI* FindSubControl(const QString& name);

    const QMargins& GetInset() const { return m_rcInset; }
    void SetInset(const QMargins& inset);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);
    void EnableScrollBar(bool vertical = true);
    int GetScrollPos() const { return m_scrollY; }
    void SetScrollPos(int y);
    int GetScrollRange() const;
    // Scrolls the least so that rc (window coordinates) lies inside the visible area.
    void EnsureVisible(const QRect& rc);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;
    void SetEnabled(bool enabled = true) override;
    void SetPos(const QRect& rc) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& painter, const QRect& dirty) override;
    bool ApplyAttribute(const QString& name, const QString& value) override;
    CControlUI* FindControlAt(const QPoint& pt) override;
    void VisitTree(const std::function<void(CControlUI*)>& visit) override;
    void ReloadText() override;

protected:
    QRect InnerRect() const;
    void PropagateVisibility();
    void NotifyClickOfArea();
    // Places a child that floats at its position relative to this container.
    void PlaceFloat(CControlUI* child);
    // Lays out the children; returns the content height (for scrolling).
    virtual int LayoutChildren(const QRect& inner);
    int LayoutLine(const QRect& inner, bool vertical);
    void ShareRowForText(QList<int>& lengths, const QList<CControlUI*>& children, int free) const;
    QRect ScrollBarRect() const;
    QSize ChildSize(CControlUI* child, QSize available) const;

    QList<CControlUI*> m_items;
    QMargins m_rcInset;
    int m_iChildPadding = 0;
    bool m_bVScroll = false;
    int m_scrollY = 0;
    int m_contentHeight = 0;
    bool m_draggingScroll = false;
    int m_dragOffset = 0;
    bool m_bMouseChildEnabled = true;
    bool m_bNotifyClick = false;
    int m_childAlign = 0; // 0 start, 1 centre, 2 end (across the layout's direction)
};

class CVerticalLayoutUI : public CContainerUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

protected:
    int LayoutChildren(const QRect& inner) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

protected:
    int LayoutChildren(const QRect& inner) override;
};

class CTabLayoutUI : public CContainerUI {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    int GetCurSel() const { return m_iCurSel; }
    // Shows page index and hides the others; false for an index out of range.
    virtual bool SelectItem(int index);
    bool SelectItem(CControlUI* control);
    // Called with the index of a page that SelectItem is about to show.
    void SetSelectHandler(std::function<void(int)> handler) {
        m_selectHandler = std::move(handler);
    }

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    bool ApplyAttribute(const QString& name, const QString& value) override;

private:
    void ApplySelection();
    int m_iCurSel = 0;
    std::function<void(int)> m_selectHandler;
};

} // namespace velqor::dui
