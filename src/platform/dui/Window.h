#pragma once

// Windows: CWindowWnd is a top-level window registered with the message layer (posted
// messages and timers reach HandleMessage), shown by one DuiHostWidget. WindowImplBase builds
// its skin into the window's paint manager, calls InitWindow before the first show, is the
// window's notifier and dispatches notifications through its message map.
//
// Styles: every window is frameless. WS_EX_TOOLWINDOW keeps it off the task bar; together
// with WS_EX_TOPMOST it stays on top and never takes the focus (screen popups). A window
// created with WS_VISIBLE is shown when the event loop next runs, so that it can still be
// moved or hidden first without flashing.

#include "platform/dui/DialogBuilder.h"
#include "platform/dui/NotifyPump.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Types.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <memory>

namespace velqor::dui {

class DuiHostWidget;

class CWindowWnd : protected win::MessageHandler {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWindowWnd* FromHWND(HWND window);

    HWND Create(HWND parent, const QString& name, DWORD style, DWORD exStyle, int x = 0, int y = 0,
                int cx = 0, int cy = 0);
    HWND Create(HWND parent, const QString& name, DWORD style, DWORD exStyle, const QRect& rc);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs a nested event loop (posted messages and timers keep running) until the window
    // ends; returns the value given to Close. Input to the owner window is blocked meanwhile;
    // a window created without an owner leaves the other windows usable.
    UINT ShowModal();
    // Ends the window with a result (posted: the window ends when the message is handled).
    void Close(UINT result = 1);
    // Ends the window at once.
    void DestroyWindow();
    // Centres over the owner window, or over the screen without one.
    void CenterWindow();
    void SetWindowPos(int x, int y, int cx, int cy);
    // Moves a popup window (style WS_POPUP: dialogs, popups, menus) inside the available
    // geometry of the screen it opens on; its top-left corner stays on screen when it is larger.
    void KeepOnScreen();
    void MoveTo(int x, int y);
    QRect GetWindowRect() const;
    bool IsWindowVisible() const;
    bool IsMinimized() const;
    void Minimize();
    void Restore();
    void BringToFront();
    void SetWindowTitle(const QString& title);
    // Lays out and paints now, not at the next turn of the event loop.
    void UpdateWindow();
    void SetIcon(const QIcon& icon);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    QWidget* GetWidget() const;
    // A popup closes by itself when the user clicks outside it.
    bool IsPopupWindow() const { return m_popup; }
    CPaintManagerUI* GetPaintManager() { return &m_pm; }
    // Esc pressed in the window; true when the window took it.
    virtual bool OnEscape() { return false; }

protected:
    virtual QString GetWindowClassName() const;
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once after the window has ended; the object may delete itself here.
    virtual void OnFinalMessage(HWND window);
    // Called while Create runs, after the widget and handle exist.
    virtual void OnCreate() {}
    // Before Create: make the window a popup (menus, drop-downs).
    void SetPopupWindow(bool on) { m_popup = on; }
    bool IsTopmostTool() const {
        return (m_exStyle & WS_EX_TOPMOST) && (m_exStyle & WS_EX_TOOLWINDOW);
    }

    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPaintManagerUI m_pm;

private:
    struct ModalRun;

    HWND m_hWnd = nullptr;
    QPointer<DuiHostWidget> m_widget;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    bool m_visible = false;
    bool m_pendingShow = false;
    bool m_popup = false;
    UINT m_closeResult = 0;
    std::shared_ptr<ModalRun> m_modal;
    std::shared_ptr<bool> m_alive;
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() = default;

    // INotifyUI: "click" goes to OnClick, everything to the message map (virtual windows
    // included).
    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(const QString& className) override;

protected:
    virtual QString GetSkinFile() const = 0;
    virtual QString GetSkinFolder() const { return {}; }
    virtual void InitWindow() {}
    virtual void OnClick(TNotifyUI& msg);
    // Messages the base does not take; set handled to stop the default processing.
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    void OnCreate() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// r moved the least so that it lies inside area; its top-left corner stays inside when it is
// larger.
QRect MoveInside(QRect r, const QRect& area);

} // namespace velqor::dui
