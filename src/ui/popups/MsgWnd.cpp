/*
 * Asks for a confirmation in a modal box and turns the answer into a bool. Both texts are language
 * keys, set in InitWindow; the clicked button decides the result that ShowModal returns.
 */
#include "ui/popups/MsgWnd.h"

#include "platform/dui/Control.h"

namespace velqor {

CMsgWnd::CMsgWnd(QString titleKey, QString messageKey)
    : PopupWindow(QStringLiteral("MsgWnd"), QStringLiteral("msg.xml"), false)
    , titleKey(std::move(titleKey))
    , messageKey(std::move(messageKey)) {
    // Esc acts as btn_cancel, so it gives 0.
    SetEscapeButton(QStringLiteral("btn_cancel"));
}

void CMsgWnd::InitWindow() {
    SetTextKey(m_pm.FindControl(QStringLiteral("warning_title")), titleKey);
    SetTextKey(m_pm.FindControl(QStringLiteral("warning")), messageKey);
}

void CMsgWnd::OnClick(dui::TNotifyUI& msg) {
    const QString& name = msg.pSender->GetName();
    if (name == u"btn_ok")
        Close(1);
    else if (name == u"btn_cancel")
        Close(0);
}

bool ShowMsgWnd(dui::HWND owner, const QString& messageKey) {
    CMsgWnd box(QStringLiteral("warning_title_text"), messageKey);
    box.Create(owner, QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0, 800,
               800);
    // Centring needs the created window and must come before ShowModal, which blocks.
    box.CenterWindow();
    return box.ShowModal() == 1;
}

} // namespace velqor
