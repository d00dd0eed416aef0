#include "pages/PageHost.h"

#include "app/text/TextUtilities.h"

namespace velqor {

std::vector<int> MenuItemModels(const QString& name) {
    std::vector<int> models;
    for (const ModelDescriptor& model : kModelTable) {
        if (IsPrefixMatch(ModelText(model.controlPrefix), name))
            models.push_back(model.number);
    }
    return models;
}

namespace {
constexpr int kDeviceListTab = 1;
}

PageHost::PageHost(const ModelDescriptor& model)
    : model_(model) {
    MapNotify(QString::fromLatin1(dui::DUI_MSGTYPE_CLICK), &PageHost::OnClick);
}

bool PageHost::RoutesMessage(win::UINT message) const {
    return message >= model_.MessageId(1) && message <= model_.MessageId(model_.lastRoutedMessage);
}

bool PageHost::RoutesTimer(win::UINT_PTR id) const {
    return id >= model_.TimerId(0) && id <= model_.TimerId(model_.timers.lastRouted);
}

void PageHost::Init() {
    if (!paintManager)
        return;
    backButton_ = paintManager->FindControl(ModelText(model_.controlPrefix) +
                                            QStringLiteral("btn_back_device"));
    deviceTab_ = dynamic_cast<dui::CTabLayoutUI*>(
        paintManager->FindControl(QStringLiteral("device_tab_switch")));
    for (int k = 0; k < kSubPageKindCount; ++k) {
        const auto kind = static_cast<SubPageKind>(k);
        auto* subPage =
            dynamic_cast<SubPageUI*>(paintManager->FindControl(SubPageName(kind, model_)));
        subPages_[static_cast<std::size_t>(k)] = subPage;
        if (subPage)
            subPage->mainWindow = mainWindow;
    }
}

void PageHost::LoadData() {}

void PageHost::OnClick(dui::TNotifyUI& msg) {
    if (msg.pSender == backButton_ && backButton_ && deviceTab_)
        deviceTab_->SelectItem(kDeviceListTab);
}

void PageHost::OnPageMessage(win::UINT, win::WPARAM, win::LPARAM) {}

void PageHost::OnTimer(win::UINT_PTR) {}

void PageHost::OnMenuCommand(const QString&) {}

void PageHost::OnHookInput(win::WPARAM, win::LPARAM) {}

void PageHost::RefreshSubPages() {
    for (SubPageUI* subPage : subPages_) {
        if (subPage && subPage->Kind() != SubPageKind::Macro)
            subPage->RefreshFromProfile();
    }
}

void PageHost::SetAnyLinkUp(bool up) {
    if (up == anyLinkUp_)
        return;
    anyLinkUp_ = up;
    if (mainWindow)
        win::PostMessage(mainWindow, WM_DEVICE_STATE_CHANGED, 0, 0);
}

} // namespace velqor
