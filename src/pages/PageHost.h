#pragma once

// The device page of one model, hosted by the main window as the virtual window
// "MS_<n>_Page". One class serves every model; CMS_<n>_Page only names the model. The main
// window calls the entry points below on the UI thread.

#include "link/LinkObserver.h"
#include "model/ForModel.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "model/ProfileStorage.h"
#include "model/WindowMessages.h"
#include "pages/LinkView.h"
#include "pages/SubPages.h"
#include "platform/dui/Container.h"
#include "platform/dui/NotifyPump.h"
#include "platform/dui/PaintManager.h"
#include "platform/hook/HookTable.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <array>
#include <filesystem>
#include <future>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace velqor {

class CListViewUI;
class CLowPowerMsg;
class DeviceLink;
class PageGattLink;
class WindowLinkHost;
namespace dui {
class CLabelUI;
class CMenuWnd;
class CProgressUI;
} // namespace dui

inline constexpr int kProgramSlots = static_cast<int>(kAppSlotCount);

// A name or text of the model table as a QString.
inline QString ModelText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class PageHost : public dui::CNotifyPump, private LinkObserver {
public:
    explicit PageHost(const ModelDescriptor& model);
    ~PageHost() override;
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    const ModelDescriptor& Model() const { return model_; }

    // The main window's message ids and timer ids that belong to this page.
    bool RoutesMessage(win::UINT message) const;
    bool RoutesTimer(win::UINT_PTR id) const;

    // First initialisation: starts the link. The four context members are set before.
    void Init();
    // Starts reading "pro.data" on a thread of its own, for LoadData to take.
    void ReadProfilesAhead();
    // Second initialisation: profiles and macros loaded, shown once the page is built. A new
    // model's default profile is written durably in the background.
    void LoadData();
    // Builds the page's skin into its body, finds its controls and sub-pages and shows what the
    // records and the link hold; once, when the page is first needed (its mouse appears, the
    // page is opened, or its current profile runs a countdown). Until then every operation
    // keeps its effect in the records and the link view.
    void Build();
    bool Built() const { return built_; }
    // Asks the device thread to end without waiting for it.
    void RequestStop();
    // Ends the device thread, then the GATT link, and closes the cable driver; before the windows
    // go.
    void Shutdown();

    // The page's link to its mouse (null before Init), for the receiver monitors.
    DeviceLink* Link() const { return link_.get(); }
    // A device arrival or removal, from the main window.
    void OnDeviceChange(std::uint32_t event, std::string_view path);

    void OnPageMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void OnTimer(win::UINT_PTR id);
    void OnMenuCommand(const QString& name);
    void OnHookInput(win::WPARAM wParam, win::LPARAM lParam);
    // After a language change: the sub-pages take the texts of the current profile again.
    void RefreshSubPages();
    // After a change of the keyboard layout: the key names shown take the new layout.
    void RefreshKeyNames();

    // Whether any link to the mouse is up. Every change posts WM_DEVICE_STATE_CHANGED.
    bool AnyLinkUp() const;

    // Profiles (UI thread).
    void AddProfileListItem(const QString& name, int index);
    void AddProfile();
    void DeleteProfile();
    void CopyProfile();
    void RenameProfile();
    void ExportProfile();
    void ImportProfile();
    void SelectProfile(int index);
    void ResetCurrentProfile();
    // Writes the macro open in the macro sub-page to a "*.macro" file.
    void ExportMacro();
    // Instead of leaving the macro tab with unsaved macro edits: a warning, and the tab stays.
    void WarnUnsavedMacro();
    int CurrentIndex();
    int ProfileCount();
    // A copy of a profile, for those who look at the list from outside.
    std::unique_ptr<ProfileRecord> ProfileCopy(int index);

    // Program slots of the current profile and the foreground watcher.
    void RefreshAppSlots();
    void ShowAppSlots();
    void SetAppSlotIcon(const QString& path, int slot);
    void AddAppSlot(int slot);
    void ClearAppSlot(int slot);
    void CheckForegroundApp();
    bool AutoSwitched() const { return autoSwitched_; }
    // The watch asks for the foreground program only while some profile has a program bound.
    bool HasBoundPrograms() const;
    void WatchForegroundTick();
    void WatchForegroundIfBound();

    // The battery and charging view.
    void ShowBatteryLevel(std::int32_t percent) override;
    void StartLowBatteryBlink() override;
    // The charging animation runs only while its view is on screen; the page's tab calls this
    // when it is shown.
    void ResumeChargingAnimation();
    void ShowChargingView() override;
    void HideChargingView() override;
    void StepChargingFade();
    bool ChargingShown() const { return chargingShown_; }
    int FadeLevel() const { return fadeLevel_; }

    dui::CPaintManagerUI* paintManager = nullptr;
    win::HWND mainWindow = nullptr;
    const hook::HookTable* hookTable = nullptr;
    CaptureFlags* captureFlags = nullptr;
    int lowPowerEnabled = 0;

private:
    void OnClick(dui::TNotifyUI& msg);
    void OnSelectChanged(dui::TNotifyUI& msg);
    void OnItemSelect(dui::TNotifyUI& msg);
    bool OnAppSlotClick(dui::CControlUI* sender);
    bool OnProfileRowClick(dui::CControlUI* sender);
    void BuildSkin();
    void FindControls();
    // The records as the built page shows them: rows, program slots, sub-pages.
    void ShowRecords();
    void ShowLinkView();
    void BuildIfCountingDown();
    // Saves the default profile of a new model unless a save came first.
    void WriteDefaultProfile();
    void StartLink();
    void Save();
    void PostRequest(std::uint32_t id);
    void HandRecordToSubPages();
    void RefreshFromProfile();
    void SelectRowAndProfile(int index);
    // The library's directories to the button and macro sub-pages.
    void HandMacrosToSubPages();
    // After a change of the macro library: the buttons of every profile follow it.
    void OnMacroLibraryChanged(bool listChanged);
    // The name dialog with a title; the accepted name or empty.
    QString AskName(const QString& titleKey);
    void AppendProfile(std::unique_ptr<ProfileRecord> record);
    void StepChargingSweep();
    void BlinkLowBattery();
    bool ChargingViewOnScreen() const;
    void PauseChargingIfHidden();
    void LoadChargingBitmap();
    QString RowName(int index) const;
    // The file name of what a bound program's path leads to, resolved once.
    const QString& ResolvedProgramName(const QString& path);
    dui::CControlUI* Find(const QString& suffix) const;

    // LinkObserver
    void ShowLinkIndicator(LinkKind link, bool shown) override;
    void ResetChargingSweep() override;
    void SelectDpiLevel(std::int32_t level) override;
    void ShowLightSections() override;
    void ShowRateGroupForLink() override;
    void ShowWorkModeControls(bool workModeShown, bool allRatesShown) override;
    void SelectVibrationMode(std::int32_t mode) override;
    void ShowNewerVibrationGroup(bool shown) override;
    void SetLowBatteryVibrationOff(bool off) override;
    // The OLED sub-page, or null on models without a screen or before the page is built.
    OledPageUI* OledPage() const;

    const ModelDescriptor& model_;
    std::filesystem::path dataFolder_;
    std::future<ProfileFileRead> profilesAhead_;
    ProfileFileHeader header_; // under the session's lock, as the profiles
    std::unique_ptr<WindowLinkHost> linkHost_;
    std::unique_ptr<DeviceLink> link_;
    std::unique_ptr<PageGattLink> gattLink_; // built after the link, gone before it
    // Deleted records stay until the page goes: a running request or a sub-page may hold them.
    ProfileList retired_;
    MacroLibrary macros_;         // UI thread only
    bool defaultUnsaved_ = false; // under the session's lock
    std::thread defaultWrite_;
    bool built_ = false;
    bool loaded_ = false;
    LinkView linkView_;

    dui::CControlUI* backButton_ = nullptr;
    dui::CTabLayoutUI* deviceTab_ = nullptr;
    std::array<SubPageUI*, kSubPageKindCount> subPages_{};
    KeysPageUI* keysPage_ = nullptr;
    MacroPageUI* macroPage_ = nullptr;
    dui::CTabLayoutUI* tab_ = nullptr;
    std::array<dui::CControlUI*, kSubPageKindCount> tabOptions_{};
    std::array<dui::CControlUI*, 4> indicators_{};
    dui::CProgressUI* progressPower_ = nullptr;
    dui::CControlUI* labelPower_ = nullptr;
    dui::CProgressUI* progressVerPower_ = nullptr;
    dui::CControlUI* labelVerPower_ = nullptr;
    dui::CControlUI* horPower_ = nullptr;
    dui::CControlUI* horCharging_ = nullptr;
    dui::CControlUI* controlCharging_ = nullptr;
    dui::CControlUI* btnReset_ = nullptr;
    dui::CControlUI* btnProfile_ = nullptr;
    dui::CControlUI* verProfile_ = nullptr;
    dui::CControlUI* btnProfileBack_ = nullptr;
    dui::CControlUI* btnImportProfile_ = nullptr;
    dui::CControlUI* btnDelProfile_ = nullptr;
    dui::CControlUI* btnAddProfile_ = nullptr;
    CListViewUI* listProfile_ = nullptr;
    dui::CControlUI* verProfileControl_ = nullptr;
    dui::CControlUI* btnRestorePage_ = nullptr;
    std::array<dui::CControlUI*, kAppSlotCount> appRows_{};
    std::array<dui::CControlUI*, kAppSlotCount> appAdd_{};
    std::array<dui::CControlUI*, kAppSlotCount> appClear_{};

    bool autoSwitched_ = false;
    bool foregroundWatchIdle_ = false;         // stopped while no profile has a program
    QHash<QString, QString> resolvedPrograms_; // bound path → its resolved file name
    bool chargingShown_ = false;
    bool chargingPaused_ = false; // shown, its timers stopped while off screen
    bool blinkArmed_ = false;
    int sweepValue_ = 0;
    int fadeLevel_ = 0;
    int fadeStep_ = 0;
    bool fadeFalling_ = false;
    std::array<int, 3> fadeColor_{};
    QImage chargingBitmap_;
    CLowPowerMsg* lowPowerPopup_ = nullptr;
    std::unique_ptr<dui::CMenuWnd> profileMenu_;
};

// A text of a record as a QString.
inline QString RecordText(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// The models (numbers, in order) whose control prefix "ms_<n>_" and a menu item's name agree
// as far as the shorter goes, case-sensitively: "ms_9_profile_rename" goes to model 9 alone,
// and "ms_1_" does not take "ms_10_…" or "ms_11_…".
std::vector<int> MenuItemModels(const QString& name);

using CMS_1_Page = ForModel<PageHost, 1>;
using CMS_2_Page = ForModel<PageHost, 2>;
using CMS_3_Page = ForModel<PageHost, 3>;
using CMS_4_Page = ForModel<PageHost, 4>;
using CMS_5_Page = ForModel<PageHost, 5>;
using CMS_6_Page = ForModel<PageHost, 6>;
using CMS_7_Page = ForModel<PageHost, 7>;
using CMS_8_Page = ForModel<PageHost, 8>;
using CMS_9_Page = ForModel<PageHost, 9>;
using CMS_10_Page = ForModel<PageHost, 10>;
using CMS_11_Page = ForModel<PageHost, 11>;

} // namespace velqor
