/*
 * Turns activations of a desktop tray icon into messages posted to a window. Creating an icon
 * replaces an earlier one and records the receiver and message number that later activations use.
 * While there is no icon, the setters do nothing and the tooltip reads as empty.
 */
#include "platform/dui/TrayIcon.h"

namespace velqor::dui {

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

void CTrayIcon::CreateTrayIcon(HWND receiver, const QIcon& icon, const QString& toolTip,
                               UINT message) {
    DeleteTrayIcon();
    m_receiver = receiver;
    m_message = message;
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(toolTip);
    // The lambda holds a bare this. The connection ends with its sender, which m_icon owns, so it
    // cannot outlive this object.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
    m_icon->show();
}

void CTrayIcon::DeleteTrayIcon() {
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_receiver = nullptr;
}

void CTrayIcon::SetToolTipText(const QString& toolTip) {
    if (m_icon)
        m_icon->setToolTip(toolTip);
}

QString CTrayIcon::GetToolTipText() const {
    return m_icon ? m_icon->toolTip() : QString();
}

void CTrayIcon::SetIcon(const QIcon& icon) {
    if (m_icon)
        m_icon->setIcon(icon);
}

UINT CTrayIcon::MouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        // Zero stands for a reason without a mouse message, and OnActivated then posts nothing.
        return 0;
    }
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    const UINT mouse = MouseMessageFor(reason);
    if (mouse != 0 && m_receiver)
        win::PostMessage(m_receiver, m_message, 0, static_cast<LPARAM>(mouse));
}

} // namespace velqor::dui
