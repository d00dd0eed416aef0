/*
 * Puts a window with a Win32-like handle and message interface on top of a Qt widget. Create
 * builds the widget, registers the handle and calls OnCreate, where WindowImplBase loads its
 * controls. Close posts WM_CLOSE, whose default handling runs DestroyWindow; that releases handle
 * and widget, ends a modal loop and calls OnFinalMessage last. Callbacks may delete the window
 * object, so Create and DestroyWindow test a local copy of the shared m_alive flag before going
 * on.
 */
#include "platform/dui/Window.h"

#include "platform/dui/Attributes.h"
#include "platform/dui/HostWidget.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace velqor::dui {

namespace {
// Maps handles to live windows. An entry is added in Create and removed by DestroyWindow or the
// destructor, whichever comes first.
QHash<HWND, CWindowWnd*>& Windows() {
    static QHash<HWND, CWindowWnd*> windows;
    return windows;
}
} // namespace

// Shared by ShowModal and the window, so it outlasts the window object if that is deleted during
// the loop. loop is null outside exec, and ended records a close that came before it.
struct CWindowWnd::ModalRun {
    QEventLoop* loop = nullptr;
    UINT result = 0;
    bool ended = false;
};

CWindowWnd::CWindowWnd()
    : m_alive(std::make_shared<bool>(true)) {}

// Covers deletion of a window that is still open. Neither WM_DESTROY nor OnFinalMessage is
// delivered here, and a modal run ends with its result still 0.
CWindowWnd::~CWindowWnd() {
    *m_alive = false;
    if (m_hWnd) {
        win::UnregisterWindow(m_hWnd);
        Windows().remove(m_hWnd);
        m_hWnd = nullptr;
    }
    if (m_modal) {
        m_modal->ended = true;
        if (m_modal->loop)
            m_modal->loop->quit();
    }
    if (m_widget) {
        m_widget->Detach();
        delete m_widget.data();
    }
}

CWindowWnd* CWindowWnd::FromHWND(HWND window) {
    // An unknown handle gives null, which Create takes as having no owner.
    return Windows().value(window);
}

QString CWindowWnd::GetWindowClassName() const {
    return QStringLiteral("DuiWindow");
}

HWND CWindowWnd::Create(HWND parent, const QString& name, DWORD style, DWORD exStyle,
                        const QRect& rc) {
    return Create(parent, name, style, exStyle, rc.left(), rc.top(), rc.width(), rc.height());
}

HWND CWindowWnd::Create(HWND parent, const QString& name, DWORD style, DWORD exStyle, int x, int y,
                        int cx, int cy) {
    // A second call returns the existing handle and ignores its arguments.
    if (m_hWnd)
        return m_hWnd;
    m_style = style;
    m_exStyle = exStyle;
    CWindowWnd* owner = FromHWND(parent);
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (m_popup)
        flags |= Qt::Popup | Qt::NoDropShadowWindowHint;
    else
        flags |= (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if (IsTopmostTool() && !m_popup)
        flags |= Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    auto* widget = new DuiHostWidget(this, &m_pm, owner ? owner->GetWidget() : nullptr, flags);
    if (IsTopmostTool())
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setObjectName(GetWindowClassName());
    widget->setWindowTitle(name);
    widget->setGeometry(x, y, cx > 0 ? cx : 400, cy > 0 ? cy : 300);
    m_widget = widget;
    // The handle, the map entry and the paint manager are ready before OnCreate, so code run from
    // there can already use them.
    m_hWnd = win::RegisterWindow(this);
    Windows().insert(m_hWnd, this);
    m_pm.Init(widget, m_hWnd);
    // Copied because OnCreate may delete this object, after which the member itself could not be
    // read.
    const auto alive = m_alive;
    OnCreate();
    if (!*alive || !m_hWnd)
        return nullptr;
    if (style & WS_VISIBLE) {
        m_visible = true;
        m_pendingShow = true;
        // The show is queued so that the caller can finish its setup first. A ShowWindow or
        // DestroyWindow call in the meantime clears m_pendingShow and cancels it. Until then
        // IsWindowVisible already answers true, because it reports m_visible and not the widget's
        // state.
        QMetaObject::invokeMethod(
            widget,
            [this, alive] {
                if (*alive && m_pendingShow)
                    ShowWindow(true, !IsTopmostTool());
            },
            Qt::QueuedConnection);
    }
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    m_pendingShow = false;
    m_visible = show;
    if (!m_widget)
        return;
    if (!show) {
        m_widget->hide();
        return;
    }
    // Moved before it is shown, so that it does not appear outside the screen and then jump.
    KeepOnScreen();
    m_widget->show();
    if (takeFocus && !IsTopmostTool())
        m_widget->activateWindow();
}

UINT CWindowWnd::ShowModal() {
    if (!m_hWnd || !m_widget)
        return 0;
    auto run = std::make_shared<ModalRun>();
    m_modal = run;
    // Like an owned dialog, it blocks its owner only; a window without one blocks nothing.
    m_widget->setWindowModality(m_widget->parentWidget() ? Qt::WindowModal : Qt::NonModal);
    ShowWindow(true, true);
    QEventLoop loop;
    run->loop = &loop;
    // A window destroyed while being shown has set ended without a loop to quit. Entering exec
    // then would wait for a quit that has already passed.
    if (!run->ended)
        loop.exec(QEventLoop::DialogExec);
    // The loop lives on this stack frame, so the shared record must not keep pointing to it.
    run->loop = nullptr;
    return run->result; // the window object may be gone by now
}

void CWindowWnd::Close(UINT result) {
    // The result travels in wParam. Posting lets the caller's handler finish before the window is
    // taken down.
    if (m_hWnd)
        win::PostMessage(m_hWnd, win::WM_CLOSE, result, 0);
}

void CWindowWnd::DestroyWindow() {
    if (!m_hWnd)
        return;
    const HWND window = m_hWnd;
    const auto alive = m_alive;
    HandleMessage(win::WM_DESTROY, 0, 0);
    // A WM_DESTROY handler may delete the object or destroy the window itself; the rest has then
    // been done already.
    if (!*alive || !m_hWnd)
        return;
    m_pendingShow = false;
    m_visible = false;
    win::UnregisterWindow(window);
    Windows().remove(window);
    m_hWnd = nullptr;
    if (m_widget) {
        m_widget->hide();
        m_widget->Detach();
        // The call may come from one of the widget's own event handlers, so deletion waits for the
        // event loop.
        m_widget->deleteLater();
        m_widget = nullptr;
    }
    // Taking the run out of the member keeps the destructor from ending it again. The result is
    // stored before quit because ShowModal reads it once the loop returns.
    if (auto run = std::move(m_modal)) {
        run->result = m_closeResult;
        run->ended = true;
        if (run->loop)
            run->loop->quit();
    }
    // Nothing may follow this call, since an override may delete the object.
    OnFinalMessage(window);
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::CenterWindow() {
    if (!m_widget)
        return;
    QRect area;
    if (QWidget* owner = m_widget->parentWidget(); owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen =
                 m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect r = m_widget->geometry();
    r.moveCenter(area.center());
    m_widget->move(r.topLeft());
    KeepOnScreen();
}

void CWindowWnd::SetWindowPos(int x, int y, int cx, int cy) {
    if (m_widget)
        m_widget->setGeometry(x, y, cx, cy);
    KeepOnScreen();
}

void CWindowWnd::MoveTo(int x, int y) {
    if (m_widget)
        m_widget->move(x, y);
    KeepOnScreen();
}

// Left and top are corrected last, so they win when r is larger than area. With area from 0 to 99
// and r from 20 to 169, r first moves to -50 … 99 and then to 0 … 149.
QRect MoveInside(QRect r, const QRect& area) {
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void CWindowWnd::KeepOnScreen() {
    // Only popups and windows with WS_POPUP are held on the screen; others may be placed partly
    // outside.
    if (!m_widget || !(m_popup || (m_style & WS_POPUP)))
        return;
    QRect r = m_widget->geometry();
    // No screen is found when the centre lies off them all; the owner's screen and then the
    // primary one take its place.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen && m_widget->parentWidget())
        screen = m_widget->parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    r = MoveInside(r, screen->availableGeometry());
    if (r.topLeft() != m_widget->pos())
        m_widget->move(r.topLeft());
}

QRect CWindowWnd::GetWindowRect() const {
    return m_widget ? m_widget->geometry() : QRect();
}

bool CWindowWnd::IsWindowVisible() const {
    return m_widget && m_visible;
}

bool CWindowWnd::IsMinimized() const {
    return m_widget && m_widget->isMinimized();
}

void CWindowWnd::Minimize() {
    if (m_widget)
        m_widget->showMinimized();
}

void CWindowWnd::Restore() {
    if (m_widget && m_widget->isMinimized())
        m_widget->showNormal();
}

void CWindowWnd::BringToFront() {
    if (!m_widget)
        return;
    m_widget->raise();
    if (!IsTopmostTool())
        m_widget->activateWindow();
}

void CWindowWnd::SetWindowTitle(const QString& title) {
    if (m_widget)
        m_widget->setWindowTitle(title);
}

void CWindowWnd::UpdateWindow() {
    m_pm.UpdateLayout();
    if (m_widget && m_widget->isVisible())
        m_widget->repaint();
}

void CWindowWnd::SetIcon(const QIcon& icon) {
    if (m_widget)
        m_widget->setWindowIcon(icon);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? win::SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd && win::PostMessage(m_hWnd, message, wParam, lParam);
}

QWidget* CWindowWnd::GetWidget() const {
    return m_widget.data();
}

LRESULT CWindowWnd::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == win::WM_CLOSE) {
        // Stored before DestroyWindow, which hands it to the modal run. No member is touched
        // afterwards, as the object may be gone.
        m_closeResult = static_cast<UINT>(wParam);
        DestroyWindow();
    } else if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE) {
        Minimize();
    } else if (message == WM_SYSCOMMAND && wParam == SC_RESTORE) {
        Restore();
    }
    return 0;
}

// ---- WindowImplBase ----

void WindowImplBase::OnCreate() {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFolder() + GetSkinFile(), {}, this, &m_pm);
    if (!root)
        qCWarning(lcDui).noquote()
            << GetWindowClassName() << "has no controls:" << builder.GetLastError();
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    if (QWidget* widget = GetWidget()) {
        const QSize size = m_pm.GetInitSize();
        // A usable size from the skin replaces the one given to Create.
        if (size.isValid() && !size.isEmpty())
            widget->resize(size);
        if (m_pm.GetRoundCorner() > 0)
            widget->setAttribute(Qt::WA_TranslucentBackground);
    }
    InitWindow();
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // A message for a known virtual window goes to its handlers alone. Otherwise LoopDispatch has
    // the first chance, and OnClick gets only clicks it did not take.
    if (!msg.sVirtualWnd.isEmpty() && GetVirtualWnd(msg.sVirtualWnd)) {
        NotifyPump(msg);
        return;
    }
    if (LoopDispatch(msg))
        return;
    if (msg.sType == QLatin1String(DUI_MSGTYPE_CLICK))
        OnClick(msg);
}

CControlUI* WindowImplBase::CreateControl(const QString&) {
    return nullptr;
}

void WindowImplBase::OnClick(TNotifyUI&) {}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
    // Leaving handled false lets the close go on; an override that sets it true keeps the window
    // open.
    handled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = 0;
    if (message == win::WM_CLOSE)
        result = OnClose(message, wParam, lParam, handled);
    else if (message == win::WM_DESTROY)
        result = OnDestroy(message, wParam, lParam, handled);
    if (handled)
        return result;
    // Reached also for WM_CLOSE and WM_DESTROY when their own handlers declined them, so a custom
    // handler can still stop the default handling.
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    // A timer that the paint manager does not claim goes on to the base class.
    if (message == win::WM_TIMER && m_pm.OnWindowTimer(wParam))
        return 0;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

} // namespace velqor::dui
