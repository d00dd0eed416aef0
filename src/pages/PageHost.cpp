/*
 * Runs the page of one device model, joining its skin, its stored profiles and macros, and its
 * device link. Init starts the link, LoadData reads the records into the link's session, and Build
 * makes the controls. Build and LoadData may come in either order, and the later one shows the
 * records. Until Build has run the control pointers are null, so the methods test them, and the
 * link's last reports wait in linkView_. Window messages and timers arrive as offsets from the
 * model's bases and go to the link or to page handlers. Profiles are shared with other threads and
 * are reached through the session lock.
 */
#include "pages/PageHost.h"

#include "link/DeviceLink.h"
#include "link/DeviceRequest.h"
#include "link/LinkHost.h"
#include "link/ble/PageGattLink.h"
#include "link/events/OledFields.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "platform/win/Folders.h"
#include "ui/controls/ListView.h"
#include "ui/popups/DpiPopups.h"
#include "ui/popups/MsgWnd.h"
#include "ui/text/TextUtilities.h"

#include <QCursor>

namespace velqor {

// Collects every model whose prefix passes IsPrefixMatch, in table order. The result can hold
// several numbers or none, and the caller has to cope with both.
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
// Must equal the place of "option_macro" in kOptions (dpi 0, keys 1, light 2, performance 3, macro
// 4), because it indexes tabOptions_ as well as the tab layout.
constexpr int kMacroTab = 4;

// The sub-pages of the page's skin, made as the main window makes them.
class SubPageBuilder final : public dui::IDialogBuilderCallback {
public:
    dui::CControlUI* CreateControl(const QString& className) override {
        return CreateSubPage(className);
    }
};

} // namespace

// Only stores the model and registers the notification handlers; controls and link come later,
// from Build and Init.
PageHost::PageHost(const ModelDescriptor& model)
    : model_(model)
    , header_(model) {
    MapNotify(QString::fromLatin1(dui::DUI_MSGTYPE_CLICK), &PageHost::OnClick);
    MapNotify(QString::fromLatin1(dui::DUI_MSGTYPE_SELECTCHANGED), &PageHost::OnSelectChanged);
    MapNotify(QString::fromLatin1(dui::DUI_MSGTYPE_ITEMSELECT), &PageHost::OnItemSelect);
}

// Covers a page that is destroyed without a Shutdown of its own: a thread still joinable in
// defaultWrite_ would end the program.
PageHost::~PageHost() {
    Shutdown();
}

// The range is inclusive at both ends and starts at offset 1, while that of the timers starts at
// 0.
bool PageHost::RoutesMessage(win::UINT message) const {
    return message >= model_.MessageId(1) && message <= model_.MessageId(model_.lastRoutedMessage);
}

bool PageHost::RoutesTimer(win::UINT_PTR id) const {
    return id >= model_.TimerId(0) && id <= model_.TimerId(model_.timers.lastRouted);
}

// Looks a control up by the model's prefix plus the suffix, so pages of different models can use
// the same suffixes. paintManager must be set; the result may be null.
dui::CControlUI* PageHost::Find(const QString& suffix) const {
    return paintManager->FindControl(ModelText(model_.controlPrefix) + suffix);
}

// Without a paint manager no link is made, and the methods that need one then return early.
void PageHost::Init() {
    if (paintManager)
        StartLink();
}

// Makes the controls on demand, and only once. The order matters: FindControls looks for what
// BuildSkin made, LoadChargingBitmap reads a control that FindControls found, and the sub-pages
// get their window and hook data before any record is shown.
void PageHost::Build() {
    if (built_ || !link_)
        return;
    built_ = true;
    BuildSkin();
    FindControls();
    LoadChargingBitmap();
    for (SubPageUI* subPage : subPages_) {
        if (subPage)
            subPage->mainWindow = mainWindow;
    }
    if (keysPage_) {
        keysPage_->hookTable = hookTable;
        keysPage_->captureFlags = captureFlags;
    }
    if (macroPage_) {
        macroPage_->hookTable = hookTable;
        macroPage_->captureFlags = captureFlags;
    }
    // If the data is not loaded yet, LoadData shows it later, because built_ is already set.
    if (loaded_)
        ShowRecords();
    // Comes last so that the link's reports override the states the skin starts with.
    ShowLinkView();
}

void PageHost::ShowLinkView() {
    // A copy, because the methods called below write the same values back into linkView_.
    const LinkView view = linkView_;
    for (std::size_t k = 0; k < view.indicators.size(); ++k) {
        // An unset entry means the link has not reported yet, so the skin's own state is kept.
        if (view.indicators[k] && indicators_[k])
            indicators_[k]->SetVisible(*view.indicators[k]);
    }
    if (view.batteryPercent)
        ShowBatteryLevel(*view.batteryPercent);
    // Only visibility is restored. ShowChargingView has already set the fade state and started its
    // timer; if that was paused while the controls were missing, ResumeChargingAnimation restarts
    // it.
    if (view.chargingShown) {
        if (horCharging_)
            horCharging_->SetVisible(*view.chargingShown);
        if (horPower_)
            horPower_->SetVisible(!*view.chargingShown);
    }
    if (view.rateGroupShown)
        ShowRateGroupForLink();
    if (view.workModeControls)
        ShowWorkModeControls(view.workModeControls->first, view.workModeControls->second);
    if (view.newerVibrationGroup)
        ShowNewerVibrationGroup(*view.newerVibrationGroup);
    if (view.lowBatteryVibrationOff)
        SetLowBatteryVibrationOff(*view.lowBatteryVibrationOff);
}

void PageHost::BuildIfCountingDown() {
    // The countdown of an OLED model runs on its page.
    if (built_ || !link_ || !model_.hasOledPage)
        return;
    // The flag is read under the lock and used after it, because Build goes on to ShowRecords,
    // which takes the lock itself.
    bool countingDown = false;
    {
        const auto s = link_->Session().Lock();
        if (ProfileRecord* current = s->Current())
            WithOledProfile(*current, [&](const auto& p) { countingDown = p.countdownOn == 1; });
    }
    if (countingDown)
        Build();
}

// Fills the "page_body" container with the model's own layout; number 7 would load
// MS/MS_7/page.xml. Without that container no skin is made.
void PageHost::BuildSkin() {
    auto* body = dynamic_cast<dui::CContainerUI*>(Find(QStringLiteral("page_body")));
    if (!body)
        return;
    SubPageBuilder subPages;
    dui::CDialogBuilder builder;
    builder.Create(QStringLiteral("MS/MS_%1/page.xml").arg(model_.number), {}, &subPages,
                   paintManager, body);
}

// Any pointer set here can end up null: the skin may lack the control, or the control may have
// another type, for which dynamic_cast gives null. Code that uses them has to test first.
void PageHost::FindControls() {
    backButton_ = Find(QStringLiteral("btn_back_device"));
    // Shared by all models, so it is looked up without the model's prefix.
    deviceTab_ = dynamic_cast<dui::CTabLayoutUI*>(
        paintManager->FindControl(QStringLiteral("device_tab_switch")));
    tab_ = dynamic_cast<dui::CTabLayoutUI*>(Find(QStringLiteral("tab")));
    // Listed in the order of SubPageKind, so one index serves the option, the sub-page and the
    // tab.
    static constexpr std::array<const char*, kSubPageKindCount> kOptions{
        "option_dpi",         "option_keys",  "option_light",
        "option_performance", "option_macro", "option_oeld"};
    for (int k = 0; k < kSubPageKindCount; ++k) {
        const auto kind = static_cast<SubPageKind>(k);
        subPages_[static_cast<std::size_t>(k)] =
            dynamic_cast<SubPageUI*>(paintManager->FindControl(SubPageName(kind, model_)));
        tabOptions_[static_cast<std::size_t>(k)] =
            Find(QLatin1String(kOptions[static_cast<std::size_t>(k)]));
    }
    keysPage_ = dynamic_cast<KeysPageUI*>(subPages_[static_cast<std::size_t>(SubPageKind::Keys)]);
    macroPage_ =
        dynamic_cast<MacroPageUI*>(subPages_[static_cast<std::size_t>(SubPageKind::Macro)]);
    progressPower_ = dynamic_cast<dui::CProgressUI*>(Find(QStringLiteral("progress_power_1")));
    labelPower_ = Find(QStringLiteral("label_power_1"));
    horPower_ = Find(QStringLiteral("hor_power"));
    progressVerPower_ =
        dynamic_cast<dui::CProgressUI*>(Find(QStringLiteral("progress_ver_power_1")));
    labelVerPower_ = Find(QStringLiteral("label_ver_power_1"));
    horCharging_ = Find(QStringLiteral("hor_charging"));
    controlCharging_ = Find(QStringLiteral("control_charging"));
    btnReset_ = Find(QStringLiteral("btn_reset"));
    btnProfile_ = Find(QStringLiteral("btn_profile"));
    // In the order of LinkView::indicators, which ShowLinkIndicator and ShowLinkView index alike.
    indicators_ = {Find(QStringLiteral("wired")), Find(QStringLiteral("wireless")),
                   Find(QStringLiteral("wireless_4k")), Find(QStringLiteral("BLE"))};
    verProfile_ = Find(QStringLiteral("ver_profile"));
    btnProfileBack_ = Find(QStringLiteral("btn_profile_back"));
    btnImportProfile_ = Find(QStringLiteral("btn_import_profile"));
    btnDelProfile_ = Find(QStringLiteral("btn_del_profile"));
    btnAddProfile_ = Find(QStringLiteral("btn_add_profile"));
    listProfile_ = dynamic_cast<CListViewUI*>(Find(QStringLiteral("list_profile")));
    verProfileControl_ = Find(QStringLiteral("ver_profile_control"));
    // Stays null for other models; the code that shows or hides it tests for that.
    if (model_.hasXyDpi)
        btnRestorePage_ = Find(QStringLiteral("btn_restore_page"));
    // The skin counts its slots from 1 and the arrays from 0: "hor_profile_exe_1" goes to
    // appRows_[0].
    for (int k = 1; k <= kProgramSlots; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        appRows_[i] = Find(QStringLiteral("hor_profile_exe_%1").arg(k));
        appAdd_[i] = Find(QStringLiteral("btn_add_profile_exe_%1").arg(k));
        appClear_[i] = Find(QStringLiteral("btn_clear_profile_exe_%1").arg(k));
    }
}

// The host comes first because the link keeps working through it. The observer and the GATT link
// are in place before Start, so that reports and writes find them from the beginning.
void PageHost::StartLink() {
    linkHost_ = std::make_unique<WindowLinkHost>(mainWindow);
    link_ = std::make_unique<DeviceLink>(model_, *linkHost_, [this](const SessionState& state) {
        // The header takes the current index before the file is written, so that the selection is
        // saved with the profiles. Clearing defaultUnsaved_ tells WriteDefaultProfile that its
        // write is no longer needed.
        header_.SetCurrentIndex(static_cast<std::int32_t>(state.currentIndex));
        SaveProfileData(model_, dataFolder_, state.profiles, header_);
        defaultUnsaved_ = false;
    });
    link_->SetObserver(this);
    gattLink_ = std::make_unique<PageGattLink>(*link_);
    link_->Start();
}

// Starts reading the profile file on another thread, so that LoadData has less to wait for. The
// folder is worked out here and copied into the task; the task uses model_ through this, so the
// page must outlive it.
void PageHost::ReadProfilesAhead() {
    const std::filesystem::path folder(win::GetDataDirectory().toStdString());
    profilesAhead_ =
        std::async(std::launch::async, [this, folder] { return ReadProfileFile(model_, folder); });
}

void PageHost::LoadData() {
    if (!link_)
        return;
    dataFolder_ = std::filesystem::path(win::GetDataDirectory().toStdString());
    // Fetched before the lock is taken, to keep the locked part short.
    const QString addProfileText =
        dui::CResourceManager::GetInstance().GetText(QStringLiteral("add_profile_text"));
    std::int32_t bleUp = 0;
    bool fresh = false;
    {
        const auto s = link_->Session().Lock();
        s->apply.fullWrite = true;
        std::optional<ProfileFileRead> readAhead;
        // get waits if the reader has not finished, and leaves the future invalid, so a result is
        // used once. Without a read started ahead, LoadProfileData receives an empty optional.
        if (profilesAhead_.valid())
            readAhead = profilesAhead_.get();
        // StartedFresh with ByCaller leaves writing the new default profile to this page; the
        // thread below does it.
        fresh = LoadProfileData(model_, dataFolder_, s->profiles, header_,
                                addProfileText.toStdU16String(), FreshProfileWrite::ByCaller,
                                std::move(readAhead))
                    .outcome == ProfileLoadOutcome::StartedFresh;
        defaultUnsaved_ = fresh;
        std::int32_t index = header_.CurrentIndex();
        // A stored index may no longer fit the list: 5 with three profiles becomes 0. The sign is
        // tested before the cast, which would turn a negative number into a huge one.
        if (index < 0 || static_cast<std::size_t>(index) >= s->profiles.size()) {
            index = 0;
            header_.SetCurrentIndex(0);
        }
        s->currentIndex = static_cast<std::size_t>(index);
        // Needs at least one profile in the list after loading, since the result of Current is
        // dereferenced.
        s->lastWritten = *s->Current();
        bleUp = s->links.bleLinkUp;
    }
    // Off the way to the first show; durable all the same, before the page's exit ends.
    if (fresh) {
        // Assigning to a std::thread that is still joinable ends the program, so an earlier write
        // is waited for.
        if (defaultWrite_.joinable())
            defaultWrite_.join();
        defaultWrite_ = std::thread([this] { WriteDefaultProfile(); });
    }
    LoadMacroData(model_, dataFolder_, macros_);
    loaded_ = true;
    link_->SetBleLinkState(bleUp);
    if (built_) {
        ShowRecords();
    } else {
        // Programs are bound and watched even while the page is not built: this starts the
        // foreground watcher again if it was idle, and the missing controls are skipped.
        RefreshAppSlots();
        BuildIfCountingDown();
    }
}

// Runs on the defaultWrite_ thread. The flag is read under the session lock, so if another save
// has come first the file is not written a second time.
void PageHost::WriteDefaultProfile() {
    const auto s = link_->Session().Lock();
    if (defaultUnsaved_)
        s.Save();
}

// Appends rows to the profile list without clearing it, so it is meant for the one moment when
// controls and data are both there. Build calls it if the data came first, LoadData if the
// controls did.
void PageHost::ShowRecords() {
    {
        const auto s = link_->Session().Lock();
        for (std::size_t i = 0; i < s->profiles.size(); ++i)
            AddProfileListItem(RecordText(s->profiles[i]->Name()), static_cast<int>(i));
        if (listProfile_)
            listProfile_->SelectRow(static_cast<int>(s->currentIndex));
    }
    RefreshAppSlots();
    // The sub-pages need their record and macros before RefreshFromProfile makes them read it.
    HandRecordToSubPages();
    HandMacrosToSubPages();
    RefreshFromProfile();
}

void PageHost::OnDeviceChange(std::uint32_t event, std::string_view path) {
    if (link_)
        link_->OnDeviceChange(event, path);
}

void PageHost::RequestStop() {
    if (link_)
        link_->RequestStop();
}

// Ends things in the order of their dependence: first the default-profile writer, which uses the
// session inside link_, then the link, then the GATT link, and last the windows the page owns.
void PageHost::Shutdown() {
    if (defaultWrite_.joinable())
        defaultWrite_.join();
    // The device thread ends before the GATT link it writes through.
    if (link_)
        link_->Shutdown();
    gattLink_.reset();
    // At once: the popup must not outlive the page that holds it.
    if (lowPowerPopup_)
        std::exchange(lowPowerPopup_, nullptr)->DestroyWindow();
    profileMenu_.reset();
}

// The lock lives until the end of the statement, so the save runs under it.
void PageHost::Save() {
    if (link_)
        link_->Session().Lock().Save();
}

void PageHost::PostRequest(std::uint32_t id) {
    if (link_)
        link_->PostRequest(id);
}

// Gives the sub-pages a plain pointer to the current record, which outlives the lock taken here.
// It has to be called again whenever another record becomes current, or they would go on using the
// old one. Without a link both pointers are null.
void PageHost::HandRecordToSubPages() {
    ProfileRecord* record = nullptr;
    if (link_)
        record = link_->Session().Lock()->Current();
    for (SubPageUI* subPage : subPages_) {
        if (subPage) {
            subPage->profile = record;
            subPage->session = link_ ? &link_->Session() : nullptr;
        }
    }
}

void PageHost::RefreshFromProfile() {
    for (SubPageUI* subPage : subPages_) {
        // The macro sub-page works on the macro library, not on the profile, and is supplied by
        // HandMacrosToSubPages.
        if (subPage && subPage->Kind() != SubPageKind::Macro)
            subPage->RefreshFromProfile();
    }
}

void PageHost::OnClick(dui::TNotifyUI& msg) {
    dui::CControlUI* sender = msg.pSender;
    // Buttons missing from the skin are null members, so a null sender would match the first of
    // them in the chain below.
    if (!sender)
        return;
    if (sender == backButton_) {
        if (deviceTab_)
            deviceTab_->SelectItem(kDeviceListTab);
    } else if (sender == btnReset_) {
        ResetCurrentProfile();
    } else if (sender == btnProfile_) {
        // The command panel is closed before the profile panel opens.
        if (keysPage_)
            keysPage_->CloseCommandPanel();
        if (verProfile_)
            verProfile_->SetVisible(true);
    } else if (sender == btnProfileBack_ || sender == verProfileControl_) {
        if (verProfile_)
            verProfile_->SetVisible(false);
    } else if (sender == btnImportProfile_) {
        ImportProfile();
    } else if (sender == btnDelProfile_) {
        DeleteProfile();
    } else if (sender == btnAddProfile_) {
        AddProfile();
    } else if (sender == btnRestorePage_) {
        // The sub-page of the selected tab restores its own defaults; the macro tab has none.
        const int tab = tab_ ? tab_->GetCurSel() : kMacroTab;
        if (tab != kMacroTab && tab >= 0 && tab < kSubPageKindCount &&
            subPages_[static_cast<std::size_t>(tab)])
            subPages_[static_cast<std::size_t>(tab)]->RestoreDefaults();
    } else if (!OnProfileRowClick(sender)) {
        OnAppSlotClick(sender);
    }
}

// Opens the profile menu at the cursor when the sender is a list row, recognised by its name. The
// menu is not told which row it was: its choice comes back through OnMenuCommand with the item's
// name alone. A new menu replaces the previous one.
bool PageHost::OnProfileRowClick(dui::CControlUI* sender) {
    if (!listProfile_)
        return false;
    const int rows = listProfile_->GetCount();
    for (int i = 0; i < rows; ++i) {
        if (sender->GetName() != RowName(i))
            continue;
        profileMenu_ = std::make_unique<dui::CMenuWnd>();
        profileMenu_->Init(nullptr, QStringLiteral("MS/MS_%1/profilemenu.xml").arg(model_.number),
                           QCursor::pos(), paintManager);
        return true;
    }
    return false;
}

void PageHost::OnSelectChanged(dui::TNotifyUI& msg) {
    const auto found = std::find(tabOptions_.begin(), tabOptions_.end(), msg.pSender);
    // The sender is tested too, because a tab option missing from the skin is null and would match
    // a null sender.
    if (!msg.pSender || found == tabOptions_.end())
        return;
    const int index = static_cast<int>(found - tabOptions_.begin());
    if (keysPage_)
        keysPage_->CloseCommandPanel();
    // Handled before the check for unsaved edits: going to the macro tab loses none of them. The
    // restore button is hidden there because the macro tab has no defaults.
    if (index == kMacroTab) {
        if (tab_)
            tab_->SelectItem(kMacroTab);
        if (btnRestorePage_)
            btnRestorePage_->SetVisible(false);
        return;
    }
    // Leaving the macro tab with unsaved edits is refused: the tab layout is not switched, and the
    // warning puts the macro option back.
    if (macroPage_ && macroPage_->HasUnsavedEdits()) {
        WarnUnsavedMacro();
        return;
    }
    if (tab_)
        tab_->SelectItem(index);
    if (btnRestorePage_)
        btnRestorePage_->SetVisible(true);
}

void PageHost::WarnUnsavedMacro() {
    // Whatever the answer, the macro tab stays until the edits are saved or cancelled.
    ShowMsgWnd(mainWindow, QStringLiteral("save_macro_text"));
    // The clicked option has already marked itself selected, so the mark is moved back to match
    // the tab still shown.
    if (auto* macroOption = dynamic_cast<dui::COptionUI*>(tabOptions_[kMacroTab]))
        macroOption->Selected(true, false);
}

void PageHost::OnItemSelect(dui::TNotifyUI& msg) {
    if (!listProfile_ || msg.pSender != listProfile_)
        return;
    // A choice by hand ends the watcher's claim on the profile: with autoSwitched_ cleared,
    // CheckForegroundApp does not return to profile 0 when no bound program is in front.
    SelectProfile(static_cast<int>(msg.wParam));
    autoSwitched_ = false;
}

void PageHost::OnPageMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Computed in signed 64 bits, so a message below the model's base gives a negative offset
    // instead of wrapping round. With a base of 1000, message 1003 gives 3.
    const auto offset = static_cast<std::int64_t>(message) - model_.messageBase;
    // Macro library changes concern only the page and are handled even without a link; the flag
    // tells whether the list itself changed.
    if (offset == page_message::WM_MACRO_CHANGED || offset == page_message::WM_MACRO_LIST_CHANGED)
        OnMacroLibraryChanged(offset == page_message::WM_MACRO_LIST_CHANGED);
    else if (link_)
        link_->OnPageMessage(message, wParam, lParam);
}

void PageHost::OnTimer(win::UINT_PTR id) {
    // The link sees every timer first; only those it does not claim are matched against the page's
    // own.
    if (link_ && link_->OnTimer(id))
        return;
    const auto offset = static_cast<int>(id - model_.timerBase);
    const PageTimerOffsets& timers = model_.timers;
    // A one-shot timer: it is stopped before the request is posted, so one expiry sends one
    // request rather than repeating at every period.
    const auto debounced = [&](std::uint32_t request) {
        win::KillTimer(mainWindow, id);
        PostRequest(request);
    };
    const bool chargingTimer =
        offset == page_timer::TIMER_CHARGING_ANIMATION || offset == timers.chargingFade;
    // A tick for a view that is not on screen stops both animation timers instead of drawing.
    if (chargingTimer && !ChargingViewOnScreen())
        PauseChargingIfHidden();
    else if (offset == page_timer::TIMER_CHARGING_ANIMATION)
        StepChargingSweep();
    else if (offset == page_timer::TIMER_LOW_BATTERY_BLINK)
        BlinkLowBattery();
    else if (offset == page_timer::TIMER_FOREGROUND_WATCH)
        WatchForegroundTick();
    else if (offset == timers.chargingFade)
        StepChargingFade();
    else if (offset == timers.dpiApply)
        debounced(REQ_DPI);
    else if (offset == timers.lightApply)
        debounced(REQ_LIGHTING);
    else if (offset == timers.oledCountdown) {
        // This timer is not stopped here, so the OLED page gets a tick at every period.
        if (OledPageUI* oled = OledPage())
            oled->OnCountdownTick();
    } else if (offset == timers.vibrationApply)
        debounced(REQ_VIBRATION_STRENGTH);
    else if (offset == timers.oledSave) {
        // One save per expiry; left running, the timer would write the file again and again.
        win::KillTimer(mainWindow, id);
        Save();
    } else if (offset == timers.keyApply) {
        win::KillTimer(mainWindow, id);
        // Applied by the button page itself, which holds the pending assignment, so no request is
        // posted here.
        if (keysPage_)
            keysPage_->ApplyKeyAssignment();
    }
}

// Item names carry the model's prefix, so a command meant for another model's page matches nothing
// here. Letter case is ignored.
void PageHost::OnMenuCommand(const QString& name) {
    const QString prefix = ModelText(model_.controlPrefix);
    const auto is = [&](const char* item) {
        return name.compare(prefix + QLatin1String(item), Qt::CaseInsensitive) == 0;
    };
    // Kept out of the table below because this class carries it out, not the macro sub-page.
    if (is("macro_export")) {
        ExportMacro();
        return;
    }
    // The macro sub-page's own operations, on its own selection.
    using MacroOperation = void (MacroPageUI::*)();
    static constexpr std::pair<const char*, MacroOperation> kMacroItems[] = {
        {"macro_delete", &MacroPageUI::DeleteMacro},
        {"macro_rename", &MacroPageUI::RenameMacro},
        {"macro_dir_rename", &MacroPageUI::RenameMacroDirectory},
        {"macro_dir_export", &MacroPageUI::ExportMacroDirectory},
        {"macro_dir_import", &MacroPageUI::ImportMacroDirectory},
    };
    for (const auto& [item, operation] : kMacroItems) {
        if (is(item)) {
            // A macro item counts as handled even when there is no macro page to run it on.
            if (macroPage_)
                (macroPage_->*operation)();
            return;
        }
    }
    if (is("profile_export"))
        ExportProfile();
    else if (is("profile_delete"))
        DeleteProfile();
    else if (is("profile_copy"))
        CopyProfile();
    else if (is("profile_rename"))
        RenameProfile();
}

void PageHost::OnHookInput(win::WPARAM wParam, win::LPARAM lParam) {
    if (!captureFlags)
        return;
    // The page's three bytes: key capture of the button page, recording, the action-key edit.
    const std::uint8_t* bytes = &captureFlags->bytes[3 * model_.displayIndex];
    // One event goes to one receiver, in this order of preference. A flag whose sub-page is
    // missing is passed over, and the next one is tried.
    if (bytes[0] == 1 && keysPage_)
        keysPage_->CaptureKey(static_cast<std::int32_t>(wParam));
    else if (bytes[1] == 1 && macroPage_)
        macroPage_->RecordInputEvent(wParam, lParam);
    else if (bytes[2] == 1 && macroPage_)
        macroPage_->CaptureActionKey(static_cast<std::int32_t>(wParam));
}

void PageHost::RefreshSubPages() {
    RefreshFromProfile();
}

void PageHost::RefreshKeyNames() {
    if (keysPage_)
        keysPage_->RefreshKeyNames();
    if (macroPage_)
        macroPage_->RefreshKeyNames();
}

// Reads the link state through the session; without a link the answer is false.
bool PageHost::AnyLinkUp() const {
    return link_ && link_->Session().Links().anyLinkUp != 0;
}

void PageHost::ShowLinkIndicator(LinkKind link, bool shown) {
    // The wired link maps to 0, the receiver to 1 and Bluetooth to 3; any other kind falls to 2,
    // the 4K indicator.
    const auto index = static_cast<std::size_t>(link == LINK_WIRED      ? 0
                                                : link == LINK_RECEIVER ? 1
                                                : link == LINK_BLE      ? 3
                                                                        : 2);
    // Stored before the control is tested, so a page built later shows it too.
    linkView_.indicators[index] = shown;
    if (indicators_[index])
        indicators_[index]->SetVisible(shown);
}

void PageHost::SelectDpiLevel(std::int32_t level) {
    if (auto* dpi = dynamic_cast<DpiPageUI*>(subPages_[static_cast<std::size_t>(SubPageKind::Dpi)]))
        dpi->SelectLevelOption(level);
}

void PageHost::ShowLightSections() {
    if (auto* light =
            dynamic_cast<LightPageUI*>(subPages_[static_cast<std::size_t>(SubPageKind::Light)]))
        light->ShowSectionsForMode();
}

void PageHost::ShowRateGroupForLink() {
    if (!link_)
        return;
    // Makes ShowLinkView repeat this call once the page is built.
    linkView_.rateGroupShown = true;
    if (auto* performance = dynamic_cast<PerformancePageUI*>(
            subPages_[static_cast<std::size_t>(SubPageKind::Performance)])) {
        performance->ShowRateGroupForLink(link_->Session().Links());
    } else {
        // Not built yet: what the page would do to the record.
        const auto s = link_->Session().Lock();
        // The record has to suit the connected links even with no page to show it, because the
        // device is written from the record.
        if (ProfileRecord* current = s->Current())
            PerformancePageUI::FitRateToLinks(*current, model_, s->links);
    }
}

void PageHost::ShowWorkModeControls(bool workModeShown, bool allRatesShown) {
    linkView_.workModeControls = {workModeShown, allRatesShown};
    // The cast gives null on a page without work modes; then only the stored pair changes.
    if (auto* workModes = dynamic_cast<WorkModePageUI*>(
            subPages_[static_cast<std::size_t>(SubPageKind::Performance)]))
        workModes->ShowWorkModeControls(workModeShown, allRatesShown);
}

// Null until Build has run and on a model without an OLED sub-page, so each caller tests it.
OledPageUI* PageHost::OledPage() const {
    return dynamic_cast<OledPageUI*>(subPages_[static_cast<std::size_t>(SubPageKind::Oled)]);
}

void PageHost::SelectVibrationMode(std::int32_t mode) {
    if (OledPageUI* oled = OledPage())
        oled->SelectVibrationMode(mode);
}

void PageHost::ShowNewerVibrationGroup(bool shown) {
    // Kept even when there is no OLED page yet; ShowLinkView passes it on after Build.
    linkView_.newerVibrationGroup = shown;
    if (OledPageUI* oled = OledPage())
        oled->ShowFeatureGroup(shown);
}

void PageHost::SetLowBatteryVibrationOff(bool off) {
    linkView_.lowBatteryVibrationOff = off;
    // The sub-page keeps the setting as a number, 1 for off and 0 otherwise.
    if (OledPageUI* oled = OledPage())
        oled->lowBatteryVibrationOff = off ? 1 : 0;
}

} // namespace velqor
