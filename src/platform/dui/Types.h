#pragma once

// Basic types of the UI layer: events delivered to controls, notifications raised by them,
// window styles and the Win32 mouse message values that the tray and menus report.

#include "platform/win/Messages.h"

#include <QPoint>
#include <QString>

namespace velqor::dui {

using win::DWORD;
using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::UINT_PTR;
using win::WPARAM;

class CControlUI;

// The string type of the layer, with the comparison the callers use.
class CDuiString : public QString {
public:
    using QString::QString;
    CDuiString() = default;
    CDuiString(const QString& s)
        : QString(s) {}
    int CompareNoCase(const QString& other) const {
        return QString::compare(*this, other, Qt::CaseInsensitive);
    }
};

// Window styles understood by CWindowWnd::Create.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr DWORD UI_WNDSTYLE_FRAME =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Mouse messages as the tray icon reports them in lParam.
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONUP = 0x0208;

inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_RESTORE = 0xF120;

inline constexpr UINT WM_TRAY_NOTIFY = win::WM_USER + 1;
inline constexpr UINT WM_MENU_COMMAND = win::WM_USER + 3;

// Notification types.
inline constexpr const char* DUI_MSGTYPE_CLICK = "click";
inline constexpr const char* DUI_MSGTYPE_SELECTCHANGED = "selectchanged";
inline constexpr const char* DUI_MSGTYPE_CHECKCLICK = "checkclick";
inline constexpr const char* DUI_MSGTYPE_ITEMSELECT = "itemselect";
inline constexpr const char* DUI_MSGTYPE_VALUECHANGED = "valuechanged";
inline constexpr const char* DUI_MSGTYPE_VALUECHANGED_MOVE = "movevaluechanged";
inline constexpr const char* DUI_MSGTYPE_SHOWVALUE = "showvalue";
inline constexpr const char* DUI_MSGTYPE_SETFOCUS = "setfocus";
inline constexpr const char* DUI_MSGTYPE_KILLFOCUS = "killfocus";
inline constexpr const char* DUI_MSGTYPE_RETURN = "return";
inline constexpr const char* DUI_MSGTYPE_TEXTCHANGED = "textchanged";
inline constexpr const char* DUI_MSGTYPE_MOUSEENTER = "mouseenter";
inline constexpr const char* DUI_MSGTYPE_MOUSELEAVE = "mouseleave";
inline constexpr const char* DUI_MSGTYPE_COLORCHANGED = "colorchanged";
inline constexpr const char* DUI_MSGTYPE_COLORCHANGEDBUTTONUP = "colorchangedbuttonup";
inline constexpr const char* DUI_MSGTYPE_TIMER = "timer";
inline constexpr const char* DUI_MSGTYPE_WINDOWINIT = "windowinit";

enum EventType {
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSELEAVE,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_DBLCLICK,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_RBUTTONUP,
    UIEVENT_SCROLLWHEEL,
    UIEVENT_KEYDOWN,
    UIEVENT_SETFOCUS,
    UIEVENT_KILLFOCUS,
    UIEVENT_TIMER,
};

// An input event handed to a control's DoEvent.
struct TEventUI {
    EventType Type = UIEVENT_MOUSEMOVE;
    CControlUI* pSender = nullptr;
    QPoint ptMouse;
    int wheelDelta = 0; // positive: away from the user
    int key = 0;        // Qt::Key for UIEVENT_KEYDOWN
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A notification raised by a control and delivered to every notifier of its window.
struct TNotifyUI {
    QString sType;
    QString sVirtualWnd;
    CControlUI* pSender = nullptr;
    qint64 dwTimestamp = 0;
    QPoint ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Whether msg is a notification of the type (one of the DUI_MSGTYPE_ names).
inline bool IsNotify(const TNotifyUI& msg, const char* type) {
    return msg.sType == QLatin1String(type);
}

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

} // namespace velqor::dui
