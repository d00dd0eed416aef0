#pragma once

// CControlUI: the windowless control at the root of every control class. A control lives in
// the tree of one window (its paint manager), has a rectangle in window coordinates, paints
// itself with QPainter and takes the input events the manager routes to it.

#include "platform/dui/Types.h"

#include <QMargins>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace velqor::dui {

class CPaintManagerUI;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual QString GetClass() const;
    // The control itself when it implements the named interface, else null.
    virtual void* GetInterface(const QString& name);

    const QString& GetName() const { return m_sName; }
    virtual void SetName(const QString& name);
    CControlUI* GetParent() const { return m_pParent; }
    CPaintManagerUI* GetManager() const { return m_pManager; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init);

    // Text, shown as the language text of a key while resource text is on.
    virtual QString GetText() const;
    virtual void SetText(const QString& text);
    const QString& GetTextSource() const { return m_sText; }
    void SetResourceText(bool on);
    bool IsResourceText() const { return m_bResourceText; }
    virtual QString GetToolTip() const;
    void SetToolTip(const QString& tip);
    // Takes the current language's texts for text and tooltip keys.
    virtual void ReloadText();

    const QString& GetUserData() const { return m_sUserData; }
    void SetUserData(const QString& data) { m_sUserData = data; }
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }

    quint32 GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(quint32 argb);
    void SetBkColor2(quint32 argb);
    quint32 GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(quint32 argb);
    void SetFocusBorderColor(quint32 argb);
    void SetBorderSize(int size);
    void SetBorderRound(int radius);
    int GetBorderRound() const { return m_nBorderRound; }
    const QString& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const QString& image);

    const QRect& GetPos() const { return m_rcItem; }
    virtual void SetPos(const QRect& rc);
    const QMargins& GetPadding() const { return m_rcPadding; }
    void SetPadding(const QMargins& padding);
    int GetFixedWidth() const { return m_cxyFixed.width(); }
    int GetFixedHeight() const { return m_cxyFixed.height(); }
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxyMin.width(); }
    int GetMinHeight() const { return m_cxyMin.height(); }
    int GetMaxWidth() const { return m_cxyMax.width(); }
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool on);
    // Position of a floating control relative to its parent: left, top, right, bottom.
    const QMargins& GetFloatPos() const { return m_rcFloat; }
    void SetFloatPos(const QMargins& pos);
    // Wanted size (0 in a dimension: take what the layout gives).
    virtual QSize EstimateSize(QSize available);

    // Visible when the control and all its ancestors are.
    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    bool IsOwnVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool on) { m_bMouseEnabled = on; }
    virtual bool IsFocusable() const { return false; }
    // Whether a press of the mouse gives the control the focus (else only Tab does).
    virtual bool TakesFocusOnClick() const { return IsFocusable(); }
    bool IsFocused() const { return m_bFocused; }
    void SetFocus();
    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bPushed; }
    // Whether a press on this control may drag a frameless window by its caption.
    virtual bool IsCaptionDraggable() const { return true; }

    void SetVirtualWnd(const QString& name) { m_sVirtualWnd = name; }
    // The nearest virtual-window name on the way to the root.
    QString GetVirtualWnd() const;

    virtual bool Activate();
    virtual void DoInit() {}
    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(QPainter& painter, const QRect& dirty);
    // A skin attribute, at build time or later; false for an unknown attribute or a value
    // that does not parse. A change on a live control lays the window out again.
    bool SetAttribute(const QString& name, const QString& value);

    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();

    // The deepest visible, mouse-enabled control at pt (this one or a descendant), or null.
    virtual CControlUI* FindControlAt(const QPoint& pt);
    // Visits this control and every descendant, parents first.
    virtual void VisitTree(const std::function<void(CControlUI*)>& visit);

protected:
    // What SetAttribute does for this class; a class passes on the names it does not know.
    virtual bool ApplyAttribute(const QString& name, const QString& value);
    virtual void PaintBkColor(QPainter& painter);
    virtual void PaintBkImage(QPainter& painter);
    virtual void PaintStatusImage(QPainter& painter);
    virtual void PaintText(QPainter& painter);
    virtual void PaintBorder(QPainter& painter);
    // The ring of the control that has the keyboard focus, while the keyboard moves it.
    void PaintFocusRing(QPainter& painter);
    void PaintImage(QPainter& painter, const QString& image, const QRect& dest);
    void FillRounded(QPainter& painter, const QRect& rc, quint32 argb);
    void Notify(const char* type, WPARAM wParam = 0, LPARAM lParam = 0);
    // Joins a manager and parent and enters the name index; then DoInit once when init is set.
    void AttachTo(CPaintManagerUI* manager, CControlUI* parent);
    void RunInit(bool init);

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    QString m_sName;
    QString m_sText;
    QString m_sToolTip;
    QString m_sUserData;
    QString m_sVirtualWnd;
    UINT_PTR m_pTag = 0;
    QRect m_rcItem;
    QMargins m_rcPadding;
    QMargins m_rcFloat;
    QSize m_cxyFixed{0, 0};
    QSize m_cxyMin{0, 0};
    QSize m_cxyMax{9999, 9999};
    quint32 m_dwBackColor = 0;
    quint32 m_dwBackColor2 = 0;
    quint32 m_dwBorderColor = 0;
    quint32 m_dwFocusBorderColor = 0;
    int m_nBorderSize = 0;
    int m_nBorderRound = 0;
    QString m_sBkImage;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bResourceText = false;
    bool m_bHot = false;
    bool m_bPushed = false;
    bool m_bInited = false;
    CPaintManagerUI* m_pIndexedIn = nullptr;

    friend class CPaintManagerUI;
};

} // namespace velqor::dui
