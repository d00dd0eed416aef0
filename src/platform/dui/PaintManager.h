#pragma once

// CPaintManagerUI: one per window. Owns the control tree, keeps the name index, routes the
// host widget's input to controls (hit testing, hover, focus, keyboard, wheel), lays out and
// paints, and delivers notifications to the window's notifiers.

#include "platform/dui/Types.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QVarLengthArray>
#include <QWidget>
#include <utility>
#include <vector>

class QPainter;

namespace velqor::dui {

class CControlUI;
class CEditUI;
class CSliderUI;
class COptionUI;
struct MenuCmd;

using AttributeList = std::vector<std::pair<QString, QString>>;

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The widget that shows this tree and the window handle that receives its messages.
    void Init(QWidget* host, HWND window);
    QWidget* GetHostWidget() const { return m_host; }
    HWND GetPaintWindow() const { return m_hWnd; }

    // Makes root the tree of this window (the previous tree is deleted).
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot; }
    // Hooks a subtree into this manager: names indexed, DoInit run once per control.
    void InitControls(CControlUI* control, CControlUI* parent);
    // Forgets a control that is being destroyed or leaves the tree.
    void ReapObjects(CControlUI* control);
    void IndexControl(CControlUI* control);
    void RenameControl(CControlUI* control, const QString& oldName, const QString& newName);
    // Drops focus, hover and capture held inside a subtree that is no longer visible.
    void OnControlHidden(CControlUI* control);

    // By name through the index; null when absent.
    CControlUI* FindControl(const QString& name) const;
    CControlUI* FindControl(const QPoint& pt) const;
    static CControlUI* FindSubControlByName(CControlUI* parent, const QString& name);

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* control, const QString& type, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendNotify(TNotifyUI& msg);
    // While a skin is built or attached no notification leaves the manager.
    bool IsNotifySuppressed() const { return m_notifySuppressed > 0; }

    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* control);
    // Tab and Shift+Tab: the next visible, enabled control that takes the focus, in tree order.
    void MoveFocus(bool forward);
    // Whether the focused control shows its ring: after Tab, until the next mouse press.
    bool IsFocusVisible() const { return m_focusVisible; }

    void NeedUpdate();
    void Invalidate();
    void Invalidate(const QRect& rc);
    // Lays the tree out at the host's size when something changed.
    void UpdateLayout();
    void Paint(QPainter& painter, const QRect& dirty);

    QSize GetInitSize() const { return m_initSize; }
    void SetInitSize(QSize size) { m_initSize = size; }
    // Caption area: left, top, right inset and height from the top edge.
    QMargins GetCaptionRect() const { return m_caption; }
    void SetCaptionRect(const QMargins& caption) { m_caption = caption; }
    int GetRoundCorner() const { return m_roundCorner; }
    void SetRoundCorner(int radius) { m_roundCorner = radius; }

    void AddFont(int id, const QFont& font, bool shared, bool isDefault);
    QFont GetFont(int id) const;
    static QFont DefaultFont();
    quint32 GetDefaultFontColor() const { return m_defaultFontColor; }
    quint32 GetDefaultDisabledColor() const { return m_defaultDisabledColor; }
    void SetDefaultFontColor(quint32 argb) { m_defaultFontColor = argb; }
    void SetDefaultDisabledColor(quint32 argb) { m_defaultDisabledColor = argb; }

    // Attributes applied to every control of a class (compared without regard to case).
    void AddDefaultAttributeList(const QString& className, AttributeList attributes);
    const AttributeList* GetDefaultAttributeList(const QString& className) const;

    // Images made in memory, found by name before files.
    static void AddImage(const QString& name, const QImage& image);
    static void RemoveImage(const QString& name);
    static const QImage* GetImage(const QString& name);

    // Control timers: window timers of this manager's window (so they follow the program's
    // clock and run in modal loops), reported as "timer" notifications with wParam = id.
    bool SetTimer(CControlUI* control, UINT id, UINT elapseMs);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);
    // The window's WM_TIMER: true when it was a control timer.
    bool OnWindowTimer(UINT_PTR windowTimerId);
    // Window timer ids from here up belong to control timers.
    static constexpr UINT_PTR kControlTimerBase = 0x7F000000;

    // Frees a menu command record handed over with WM_MENU_COMMAND.
    static void DeletePtr(MenuCmd* record);

    // The program's folder with a trailing '/', and the UI thread's event loop.
    static QString GetInstancePath();
    static int MessageLoop();

    // Every live manager (for texts reloaded after a language change).
    static const QList<CPaintManagerUI*>& Managers();

    void RegisterSlider(CSliderUI* slider);

    // Options that select one at a time, by group name.
    void AddOptionGroup(const QString& group, COptionUI* option);
    void RemoveOptionGroup(const QString& group, COptionUI* option);
    QList<COptionUI*> GetOptionGroup(const QString& group) const;

    // Input from the host widget, in window coordinates.
    void OnMouseMove(const QPoint& pt);
    void OnMouseLeave();
    // True when the press should start a window drag (caption area, nothing interactive).
    bool OnButtonDown(const QPoint& pt, Qt::MouseButton button, bool doubleClick);
    void OnButtonUp(const QPoint& pt, Qt::MouseButton button);
    void OnWheel(const QPoint& pt, int delta);
    void OnKeyDown(int key);
    QString ToolTipAt(const QPoint& pt) const;

    // The real line edit laid over an edit control while it has the focus.
    void BeginNativeEdit(CEditUI* edit);
    void EndNativeEdit(CEditUI* edit);

private:
    void SetHot(CControlUI* control, const QPoint& pt);
    void ReportSliderPositions();
    void Suppress(int delta) { m_notifySuppressed += delta; }

    QPointer<QWidget> m_host;
    HWND m_hWnd = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pHot = nullptr;
    CControlUI* m_pCapture = nullptr;
    QList<CControlUI*> m_hotChain;
    // Names are nearly always unique: one control is held in place.
    QHash<QString, QVarLengthArray<CControlUI*, 1>> m_names;
    QList<INotifyUI*> m_notifiers;
    QList<CControlUI*> m_sliders;
    QHash<QString, QList<COptionUI*>> m_optionGroups;
    QHash<int, QFont> m_fonts;
    QFont m_defaultFont;
    bool m_hasDefaultFont = false;
    QHash<QString, AttributeList> m_defaults;
    struct Timer {
        CControlUI* control;
        UINT id;
        UINT_PTR windowId;
    };
    QList<Timer> m_timers;
    UINT_PTR m_nextTimerId = kControlTimerBase;
    QSize m_initSize;
    QMargins m_caption;
    int m_roundCorner = 0;
    quint32 m_defaultFontColor = 0xFFE6E8EE;
    quint32 m_defaultDisabledColor = 0xFF6B7080;
    int m_notifySuppressed = 0;
    bool m_updateNeeded = true;
    bool m_focusVisible = false;
    bool m_inLayout = false;

    friend class CDialogBuilder;
    friend class NotifySuppressor;
};

} // namespace velqor::dui
