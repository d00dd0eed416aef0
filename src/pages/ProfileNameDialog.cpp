/*
 * Asks for a profile name in a modal popup and gives back the accepted text, or an empty string on
 * cancel. AskProfileName picks the dialog type by model number, sets the title and the name check,
 * then creates and runs the window. The OK button and the Return key both lead to Confirm, which
 * closes with 1 only for a name that passes.
 */
#include "pages/ProfileNameDialog.h"

#include "platform/dui/Control.h"
#include "platform/dui/PaintManager.h"
#include "ui/popups/MsgWnd.h"

#include <array>
#include <utility>

namespace velqor {

// Model 9 gets the window name "MS_9_ProfileName" and the skin "MS/MS_9/profilename.xml".
ProfileNameDialog::ProfileNameDialog(const ModelDescriptor& model)
    : PopupWindow(QStringLiteral("MS_%1_ProfileName").arg(model.number),
                  QStringLiteral("MS/MS_%1/profilename.xml").arg(model.number), false) {
    SetEscapeButton(QStringLiteral("btn_cancel"));
}

// Reads titleKey, which therefore has to be set before the window is created.
void ProfileNameDialog::InitWindow() {
    SetTextKey(m_pm.FindControl(QStringLiteral("title_string")), titleKey);
    m_pm.SetFocus(m_pm.FindControl(QStringLiteral("edit_name")));
}

void ProfileNameDialog::Notify(dui::TNotifyUI& msg) {
    // Return counts as OK only in the name field; other notifications go to the base class.
    if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_RETURN) && msg.pSender &&
        msg.pSender->GetName() == u"edit_name") {
        Confirm();
        return;
    }
    PopupWindow::Notify(msg);
}

void ProfileNameDialog::OnClick(dui::TNotifyUI& msg) {
    const QString& name = msg.pSender->GetName();
    if (name == u"btn_cancel" || name == u"btn_exit")
        Close(0);
    else if (name == u"btn_ok")
        Confirm();
}

// An empty or used name shows a warning and leaves the dialog open for another try. Without a
// nameUsed callback, any text that is not empty passes.
void ProfileNameDialog::Confirm() {
    const dui::CControlUI* edit = m_pm.FindControl(QStringLiteral("edit_name"));
    const QString text = edit ? edit->GetText() : QString();
    if (text.isEmpty()) {
        ShowMsgWnd(GetHWND(), QStringLiteral("warn_name_1_text"));
        return;
    }
    if (nameUsed && nameUsed(text.toStdU16String())) {
        ShowMsgWnd(GetHWND(), QStringLiteral("warn_name_2_text"));
        return;
    }
    resultName = text;
    Close(1);
}

namespace {

using DialogMaker = std::unique_ptr<ProfileNameDialog> (*)();

template <std::size_t... I>
constexpr std::array<DialogMaker, sizeof...(I)> DialogMakers(std::index_sequence<I...>) {
    return {[]() -> std::unique_ptr<ProfileNameDialog> {
        return std::make_unique<ForModel<ProfileNameDialog, static_cast<int>(I) + 1>>();
    }...};
}

constexpr auto kDialogMakers = DialogMakers(std::make_index_sequence<kModelCount>());

} // namespace

std::unique_ptr<ProfileNameDialog> CreateProfileNameDialog(const ModelDescriptor& model) {
    // Model 1 uses entry 0. A number outside the table makes at() throw; 0 wraps to a huge index
    // and throws too.
    return kDialogMakers.at(static_cast<std::size_t>(model.number - 1))();
}

QString AskProfileName(const ModelDescriptor& model, dui::HWND owner, const QString& titleKey,
                       std::function<bool(std::u16string_view)> nameUsed) {
    const std::unique_ptr<ProfileNameDialog> dialog = CreateProfileNameDialog(model);
    dialog->titleKey = titleKey;
    dialog->nameUsed = std::move(nameUsed);
    dialog->Create(owner, QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0,
                   800, 800);
    dialog->CenterWindow();
    return dialog->ShowModal() == 1 ? dialog->resultName : QString();
}

} // namespace velqor
