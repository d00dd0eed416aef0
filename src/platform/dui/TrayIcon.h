#pragma once

// CTrayIcon: the program's icon in the desktop's notification area. Mouse actions on it are
// posted to the receiving window as its message (WM_TRAY_NOTIFY by default) with
// lParam = the Win32 mouse message: a click WM_LBUTTONUP, a double click WM_LBUTTONDBLCLK,
// the context click WM_RBUTTONUP, a middle click WM_MBUTTONUP.

#include "platform/dui/Types.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>

namespace velqor::dui {

class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void CreateTrayIcon(HWND receiver, const QIcon& icon, const QString& toolTip,
                        UINT message = WM_TRAY_NOTIFY);
    void DeleteTrayIcon();
    bool IsCreated() const { return m_icon != nullptr; }
    void SetToolTipText(const QString& toolTip);
    QString GetToolTipText() const;
    void SetIcon(const QIcon& icon);

    static UINT MouseMessageFor(QSystemTrayIcon::ActivationReason reason);
    // What the desktop reports; posts the mouse message to the receiver.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    HWND m_receiver = nullptr;
    UINT m_message = WM_TRAY_NOTIFY;
};

} // namespace velqor::dui
