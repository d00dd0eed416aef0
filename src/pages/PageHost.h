#pragma once

// The device page of one model, hosted by the main window as the virtual window
// "MS_<n>_Page". One class serves every model; CMS_<n>_Page only names the model. The main
// window calls the entry points below on the UI thread.

#include "model/ModelTable.h"
#include "model/WindowMessages.h"
#include "pages/SubPages.h"
#include "platform/dui/Container.h"
#include "platform/dui/NotifyPump.h"
#include "platform/dui/PaintManager.h"
#include "platform/hook/HookTable.h"

#include <QString>
#include <array>
#include <string_view>
#include <vector>

namespace velqor {

// A name or text of the model table as a QString.
inline QString ModelText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class PageHost : public dui::CNotifyPump {
public:
    explicit PageHost(const ModelDescriptor& model);
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    const ModelDescriptor& Model() const { return model_; }

    // The main window's message ids and timer ids that belong to this page.
    bool RoutesMessage(win::UINT message) const;
    bool RoutesTimer(win::UINT_PTR id) const;

    // First initialisation: finds the page's sub-pages in the main window's skin and gives
    // them the main window. The four context members are set before.
    void Init();
    // Second initialisation, after the main window has found its controls.
    void LoadData();

    void OnPageMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void OnTimer(win::UINT_PTR id);
    void OnMenuCommand(const QString& name);
    void OnHookInput(win::WPARAM wParam, win::LPARAM lParam);
    // After a language change: the sub-pages take the texts of the current profile again.
    void RefreshSubPages();

    // Whether any link to the mouse is up. Every change posts WM_DEVICE_STATE_CHANGED.
    bool AnyLinkUp() const { return anyLinkUp_; }
    void SetAnyLinkUp(bool up);

    dui::CPaintManagerUI* paintManager = nullptr;
    win::HWND mainWindow = nullptr;
    const hook::HookTable* hookTable = nullptr;
    CaptureFlags* captureFlags = nullptr;
    int lowPowerEnabled = 0;

private:
    void OnClick(dui::TNotifyUI& msg);

    const ModelDescriptor& model_;
    dui::CControlUI* backButton_ = nullptr;
    dui::CTabLayoutUI* deviceTab_ = nullptr;
    std::array<SubPageUI*, kSubPageKindCount> subPages_{};
    bool anyLinkUp_ = false;
};

// The models (numbers, in order) whose control prefix "ms_<n>_" and a menu item's name agree
// as far as the shorter goes, case-sensitively: "ms_9_profile_rename" goes to model 9 alone,
// and "ms_1_" does not take "ms_10_…" or "ms_11_…".
std::vector<int> MenuItemModels(const QString& name);

template <int Number>
class ModelPage final : public PageHost {
public:
    ModelPage()
        : PageHost(velqor::Model(Number)) {}
};

using CMS_1_Page = ModelPage<1>;
using CMS_2_Page = ModelPage<2>;
using CMS_3_Page = ModelPage<3>;
using CMS_4_Page = ModelPage<4>;
using CMS_5_Page = ModelPage<5>;
using CMS_6_Page = ModelPage<6>;
using CMS_7_Page = ModelPage<7>;
using CMS_8_Page = ModelPage<8>;
using CMS_9_Page = ModelPage<9>;
using CMS_10_Page = ModelPage<10>;
using CMS_11_Page = ModelPage<11>;

} // namespace velqor
