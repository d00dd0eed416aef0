/*
 * Runs the main window on the UI thread and passes messages, timers, menu commands and hooked
 * input on to the device pages. InitWindow wires everything in a fixed order: hooks, device
 * notifications, pages, settings, controls, then receiver monitors. Callbacks from elsewhere post
 * a window message rather than touch the window, and HandleCustomMessage picks it up. Shutting
 * down goes the other way: StopBackgroundWork ends threads and monitors, then OnDestroy closes
 * popups, frees the hooks and calls the quit handler. Control pointers may be null, so they are
 * tested before use.
 */
#include "app/shell/MainWnd.h"

#include "app/config/ConfigFile.h"
#include "app/shell/Website.h"
#include "buttons/ProgramKeyboardLayout.h"
#include "model/FileIo.h"
#include "platform/dui/Button.h"
#include "platform/dui/List.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "platform/hid/Backend.h"
#include "platform/hid/Hid.h"
#include "platform/hook/HookLibrary.h"
#include "platform/hook/HookMessages.h"
#include "platform/win/Autostart.h"
#include "platform/win/Browser.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/Trace.h"
#include "ui/controls/IconHorizontalLayout.h"
#include "ui/controls/ListView.h"
#include "ui/controls/SliderText.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiPopups.h"
#include "ui/popups/MsgWnd.h"
#include "ui/popups/PopupWindow.h"
#include "ui/text/Languages.h"

#include <QCursor>

namespace velqor {

using dui::WM_MENU_COMMAND;
using dui::WM_TRAY_NOTIFY;
using hook::WM_HOOK_INPUT;
using hook::WM_HOOK_INPUT2;
using win::WM_ACTIVATE_INSTANCE;

namespace {

constexpr int kMainWidth = 800;
constexpr int kMainHeight = 572;
constexpr int kDpiOsdMs = 2000;
constexpr int kApplyDoneMs = 200;
constexpr int kNoDeviceTab = 0;
constexpr int kDeviceListTab = 1;
// Tabs 0 and 1 are taken, so the page of display index n sits on tab n + 2.
constexpr int kFirstPageTab = 2;
constexpr dui::DWORD kMainStyle = 0x96CA0000;
constexpr dui::DWORD kTrayMenuAlignment = dui::eMenuAlignment_Left | dui::eMenuAlignment_Top;

const QString kOsdValue = QStringLiteral("</f 1601><c #E37004>%1</c></f>");

// The session layout's virtual key of an evdev key code.
std::int32_t ProgramScanCodeToVirtualKey(std::int32_t code) {
    return ProgramKeyboardLayout().ScanCodeToVirtualKey(code);
}

// Takes the address of each tuple element in tuple order, so the array index is the model index. A
// kModelCount above the tuple size would not compile; a smaller one would leave the last pages
// out.
template <class Tuple, std::size_t... I>
std::array<PageHost*, kModelCount> PagePointers(Tuple& pages, std::index_sequence<I...>) {
    return {&std::get<I>(pages)...};
}

QIcon ProgramIcon() {
    return QIcon(
        dui::CResourceManager::GetInstance().ResolvePath(QStringLiteral("icons/logo.svg")));
}

// Lets go of a popup: its pointer is already cleared, so its end needs no word back.
void EndPopup(PopupWindow* popup, bool atOnce) {
    if (!popup)
        return;
    // The callback goes first, so that closing the popup cannot write to a holder that may already
    // point to a newer one.
    popup->SetEndCallback(nullptr);
    if (atOnce)
        popup->DestroyWindow();
    else
        popup->Close(0);
}

} // namespace

// pageObjects_ is declared before pages_, so the pages exist when their addresses are taken.
// Swapping the two members would break this.
CMainWnd::CMainWnd()
    : pages_(PagePointers(pageObjects_, std::make_index_sequence<kModelCount>())) {
    // The records are read while the window is made.
    for (PageHost* page : pages_)
        page->ReadProfilesAhead();
}

CMainWnd::~CMainWnd() {
    // This handler captures this and walks the pages, so it is removed before anything else is
    // taken down.
    SetProgramKeyboardLayoutHandler(nullptr);
    SetSaveFailureSink(nullptr);
    for (PageHost* page : pages_)
        RemoveVirtualWnd(ModelText(page->Model().virtualWindowName));
    StopBackgroundWork();
    // Done in the body, while the members and this class's overrides still exist, because
    // destroying the window can still call back into OnDestroy.
    if (GetHWND())
        DestroyWindow();
    trayMenu.reset();
    trayIcon.DeleteTrayIcon();
}

QString CMainWnd::GetWindowClassName() const {
    return QStringLiteral("VELQOR STUDIO");
}

QString CMainWnd::GetSkinFile() const {
    return QStringLiteral("main.xml");
}

dui::HWND CMainWnd::CreateMainWindow() {
    if (!Create(nullptr, QString(), kMainStyle, 0, 0, 0, kMainWidth, kMainHeight))
        return nullptr;
    // The window can exist without a root control when the skin could not be built. It is then
    // destroyed again, so a caller sees either a usable window or null.
    if (!m_pm.GetRoot()) {
        DestroyWindow();
        return nullptr;
    }
    return GetHWND();
}

// Matches the short element names without regard to case; a name that is none of the four is tried
// as a sub page.
dui::CControlUI* CMainWnd::CreateControl(const QString& className) {
    if (className.compare(u"ListItem", Qt::CaseInsensitive) == 0)
        return new CListItemUI;
    if (className.compare(u"ListView", Qt::CaseInsensitive) == 0)
        return new CListViewUI;
    if (className.compare(u"SliderText", Qt::CaseInsensitive) == 0)
        return new CSliderTextUI;
    if (className.compare(u"IconHorizontalLayout", Qt::CaseInsensitive) == 0)
        return new CIconHorizontalLayoutUI;
    return CreateSubPage(className);
}

void CMainWnd::InitWindow() {
    const win::HWND window = GetHWND();
    // Captures the handle and not this, so a save that fails on another thread only posts a
    // message.
    SetSaveFailureSink(
        [window](const std::filesystem::path&) { win::PostMessage(window, WM_SAVE_FAILED, 0, 0); });
    hooksLoaded_ = hook::LoadHookLibrary(hookTable, ProgramScanCodeToVirtualKey);
    // Before the pages look for their devices, so that none that comes meanwhile is missed.
    RegisterUsbNotification();
    for (PageHost* page : pages_) {
        const ModelDescriptor& model = page->Model();
        // The page is registered under its virtual window name, which Notify later uses to find
        // the receiver of a control's message.
        AddVirtualWnd(ModelText(model.virtualWindowName), page);
        page->paintManager = &m_pm;
        page->mainWindow = GetHWND();
        // All pages share the window's one hook table and one set of capture flags by pointer.
        // When OnDestroy empties the table, every page sees it.
        page->hookTable = &hookTable;
        page->captureFlags = &captureFlags;
        page->Init();
    }
    SetIcon(ProgramIcon());
    // The language must be loaded before the title text is fetched, and the pages must have their
    // low power setting before LoadData below.
    LoadSettings();
    const QString title =
        dui::CResourceManager::GetInstance().GetText(QStringLiteral("mouse_name_text"));
    trayIcon.CreateTrayIcon(GetHWND(), ProgramIcon(), title, WM_TRAY_NOTIFY);
    SetWindowTitle(title);
    FindControls();
    for (PageHost* page : pages_)
        page->LoadData();
    SetProgramKeyboardLayoutHandler([this] {
        for (PageHost* page : pages_)
            page->RefreshKeyNames();
    });
    linkHost_ = std::make_unique<WindowLinkHost>(GetHWND());
    monitors_ = std::make_unique<ReceiverMonitors>(static_cast<ReceiverPages&>(*this), *linkHost_);
    // hid_init returns 0 on success. The monitors object is made either way, but without HID it is
    // not started.
    if (hid::hid_init() == 0)
        monitors_->StartAll();
}

void CMainWnd::RegisterUsbNotification() {
    const win::HWND window = GetHWND();
    deviceChanges_ =
        hid::SubscribeDeviceChanges([window](std::uint32_t event, const std::string& path) {
            // The path must outlive this callback, so it travels as a heap string. If posting
            // fails, the unique_ptr still owns it and frees it here.
            auto record = std::make_unique<std::string>(path);
            if (win::PostMessage(window, win::WM_DEVICECHANGE, event,
                                 reinterpret_cast<win::LPARAM>(record.get())))
                record.release(); // the window frees it
        });
}

void CMainWnd::OnDeviceChange(dui::WPARAM event, dui::LPARAM pathRecord) {
    // Takes ownership before anything else, so the string is freed on every way out. A message
    // that never got here would leak its path.
    const std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(pathRecord));
    if (!path)
        return;
    const auto code = static_cast<std::uint32_t>(event);
    for (PageHost* page : pages_)
        page->OnDeviceChange(code, *path);
    if (monitors_)
        monitors_->OnDeviceChange(code, *path);
}

// Counts from 0, unlike Page(), which takes numbers from 1. An index out of range gives null.
DeviceLink* CMainWnd::PageLink(int modelIndex) {
    if (modelIndex < 0 || modelIndex >= kModelCount)
        return nullptr;
    return pages_[static_cast<std::size_t>(modelIndex)]->Link();
}

void CMainWnd::ShowDeviceContainer(int modelIndex) {
    // From a poll thread, on every report: the entry shows on the UI thread and the tab stays.
    // The list itself follows the links (WM_DEVICE_STATE_CHANGED).
    win::PostMessage(GetHWND(), WM_SHOW_DEVICE_ENTRY, static_cast<win::WPARAM>(modelIndex), 0);
}

void CMainWnd::ShowDeviceEntry(dui::WPARAM modelIndex) {
    if (modelIndex >= static_cast<dui::WPARAM>(kModelCount))
        return;
    if (dui::CControlUI* entry = verDevice[static_cast<std::size_t>(modelIndex)])
        entry->SetVisible(true);
    if (PageHost* page = PageAt(static_cast<int>(modelIndex)))
        page->Build();
}

// Searches by display index, since the position in pages_ is the model index and the two need not
// agree.
PageHost* CMainWnd::PageAt(int displayIndex) {
    for (PageHost* page : pages_) {
        if (page->Model().displayIndex == displayIndex)
            return page;
    }
    return nullptr;
}

void CMainWnd::LoadSettings() {
    auto& resources = dui::CResourceManager::GetInstance();
    config_ = std::make_unique<ConfigFile>();
    languageId = config_->ReadSetting(QStringLiteral("lanId"));
    // A stored id that is not a known language is replaced by one chosen from the locale and
    // saved, so the next start finds a valid id.
    if (IsLanguageId(languageId)) {
        resources.LoadLanguage(LanguageFile(languageId));
    } else {
        languageId = LanguageIdForLocale(QLocale());
        resources.LoadLanguage(LanguageFile(languageId));
        config_->SaveLanguageId(languageId);
    }
    // Negative values count as off: -1 becomes 0, while 1 stays 1.
    const auto positive = [](int value) { return value > 0 ? value : 0; };
    startupEnabled = positive(config_->ReadSetting(QStringLiteral("Startup")));
    feedbackEnabled = positive(config_->ReadSetting(QStringLiteral("Feedback")));
    lowPowerEnabled = positive(config_->ReadSetting(QStringLiteral("LowPower")));
    for (PageHost* page : pages_)
        page->lowPowerEnabled = lowPowerEnabled;
    // An autostart entry that exists in the system overrules the file, and the file is brought
    // into line with it.
    if (win::IsAutostartEnabled()) {
        startupEnabled = 1;
        config_->SaveStartup(1);
    }
}

void CMainWnd::FindControls() {
    // A control that is missing gives null, and so does a dynamic_cast when the skin uses another
    // type under that name.
    const auto find = [this](const QString& name) { return m_pm.FindControl(name); };
    btnSetting = find(QStringLiteral("btn_setting"));
    minBtn = find(QStringLiteral("min_btn"));
    exitBtn = find(QStringLiteral("exit_btn"));
    deviceTabSwitch = dynamic_cast<dui::CTabLayoutUI*>(find(QStringLiteral("device_tab_switch")));
    if (deviceTabSwitch) {
        // A device page is built when it is first opened.
        deviceTabSwitch->SetSelectHandler([this](int tab) {
            // Tabs 0 and 1 give -2 and -1, for which PageAt returns null, so only device tabs
            // build a page.
            if (PageHost* page = PageAt(tab - kFirstPageTab))
                page->Build();
        });
    }
    for (int k = 1; k <= kDeviceSlotCount; ++k) {
        // Skin names count from 1 and the arrays from 0: "btn_device_1" is element 0.
        btnDevice[static_cast<std::size_t>(k - 1)] = find(QStringLiteral("btn_device_%1").arg(k));
        verDevice[static_cast<std::size_t>(k - 1)] = find(QStringLiteral("ver_device_%1").arg(k));
    }
    btnWebsite = find(QStringLiteral("btn_website"));
    comboLan = dynamic_cast<dui::CComboUI*>(find(QStringLiteral("combo_lan")));
    checkStartup = dynamic_cast<dui::CCheckBoxUI*>(find(QStringLiteral("check_startup")));
    applyRing = find(QStringLiteral("apply_ring"));
    progress = dynamic_cast<dui::CProgressUI*>(find(QStringLiteral("progress")));
    labelDownload = find(QStringLiteral("label_download"));
    verDisableWindows = find(QStringLiteral("ver_disable_windows"));
}

// Called from Exit, from RunApplication after the loop and from the destructor, so each step here
// has to stand being repeated.
void CMainWnd::StopBackgroundWork() {
    // The device threads and receiver monitors stop here, before any window goes. Every device
    // thread is asked at once, so that their packets in flight end together.
    for (PageHost* page : pages_)
        page->RequestStop();
    // Ending the subscription before the monitors shut down keeps new device events from being
    // posted during the stop.
    deviceChanges_.reset();
    if (monitors_)
        monitors_->Shutdown();
    for (PageHost* page : pages_)
        page->Shutdown();
}

void CMainWnd::Exit() {
    StopBackgroundWork();
    if (GetHWND())
        DestroyWindow();
}

dui::LRESULT CMainWnd::OnDestroy(dui::UINT, dui::WPARAM, dui::LPARAM, bool& handled) {
    // Left false so that the message is not taken as used up here.
    handled = false;
    CloseDpiPopups(true);
    // std::exchange clears the member before the popup ends, so code that runs meanwhile finds
    // null and not a dying popup.
    EndPopup(std::exchange(settingsPanel, nullptr), true);
    // The hooks are removed while the library is still loaded. The table is emptied after it is
    // freed, because its function pointers would then lead nowhere.
    if (hookTable.removemousehook)
        hookTable.removemousehook();
    if (hookTable.removehook)
        hookTable.removehook();
    if (hooksLoaded_) {
        hook::FreeHookLibrary();
        hookTable = {};
        hooksLoaded_ = false;
    }
    // Comes last, since it ends the message loop: RunApplication sets it to exit with code 0.
    if (onQuit_)
        onQuit_();
    return 0;
}

void CMainWnd::OnFinalMessage(dui::HWND window) {
    WindowImplBase::OnFinalMessage(window);
}

dui::LRESULT CMainWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam,
                                           dui::LPARAM lParam, bool& handled) {
    handled = true;
    if (message == win::WM_DESTROY)
        return 0;
    // Hooked input is dealt with before the routing below because several pages may want the same
    // event, while a routed message goes to one page.
    if (message == WM_HOOK_INPUT || message == WM_HOOK_INPUT2)
        return OnHookInput(wParam, lParam);
    // The first page that claims a message gets it and the switch is never reached, so a page must
    // not claim a number that the window handles itself.
    for (PageHost* page : pages_) {
        if (page->RoutesMessage(message)) {
            page->OnPageMessage(message, wParam, lParam);
            return 0;
        }
    }
    switch (message) {
    case WM_DEVICE_STATE_CHANGED:
        RefreshDeviceList();
        break;
    case WM_SHOW_DEVICE_ENTRY:
        ShowDeviceEntry(wParam);
        break;
    case WM_ACTIVATE_INSTANCE:
        ShowMainWindow();
        break;
    case WM_SAVE_FAILED:
        OnSaveFailed();
        break;
    case win::WM_TIMER:
        OnTimer(wParam);
        // Timers stay unhandled even when one was served here, so that the base class sees its
        // own.
        handled = false;
        break;
    case WM_STARTUP_CHANGED:
        SetStartup(wParam == 1 ? 1 : 0);
        break;
    case WM_FEEDBACK_CHANGED:
        feedbackEnabled = static_cast<int>(wParam);
        config_->SaveFeedback(wParam == 1 ? 1 : 0);
        break;
    case WM_LOWPOWER_CHANGED:
        lowPowerEnabled = static_cast<int>(wParam);
        config_->SaveLowPower(wParam == 1 ? 1 : 0);
        // Each page keeps its own copy of this setting, so a change has to be written to all of
        // them.
        for (PageHost* page : pages_)
            page->lowPowerEnabled = lowPowerEnabled;
        break;
    case WM_APPLY_BEGIN:
        OnApplyBegin(wParam, lParam);
        break;
    case WM_APPLY_PROGRESS:
        OnApplyProgress(wParam);
        break;
    case WM_MENU_COMMAND:
        OnMenuCommand(wParam);
        break;
    case WM_TRAY_NOTIFY:
        OnTrayNotify(lParam);
        break;
    case WM_SHOW_DPI_OSD:
        OnShowDpiOsd(wParam, lParam);
        break;
    case win::WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        break;
    case WM_LANGUAGE_CHANGED:
        SwitchLanguage(static_cast<int>(wParam));
        break;
    default:
        handled = false;
        break;
    }
    return 0;
}

// The two timers of the window are killed on their first tick, which makes them fire once. Other
// ids are offered to the monitors and then to the pages, and the first taker ends the search.
void CMainWnd::OnTimer(dui::UINT_PTR id) {
    switch (id) {
    case TIMER_DPI_OSD_CLOSE:
        win::KillTimer(GetHWND(), id);
        CloseDpiPopups(false);
        return;
    case TIMER_APPLY_DONE:
        win::KillTimer(GetHWND(), id);
        if (applyRing)
            applyRing->SetVisible(false);
        return;
    default:
        break;
    }
    if (monitors_ && monitors_->OnTimer(id))
        return;
    for (PageHost* page : pages_) {
        if (page->RoutesTimer(id)) {
            page->OnTimer(id);
            return;
        }
    }
}

dui::LRESULT CMainWnd::OnHookInput(dui::WPARAM wParam, dui::LPARAM lParam) {
    for (PageHost* page : pages_) {
        // Each page has three flags, starting at three times its display index: index 4 reads
        // bytes 12, 13 and 14. One flag equal to 1 is enough, and every page with such a flag gets
        // the input.
        const auto* bytes = &captureFlags.bytes[3 * page->Model().displayIndex];
        if (bytes[0] == 1 || bytes[1] == 1 || bytes[2] == 1)
            page->OnHookInput(wParam, lParam);
    }
    return 1;
}

void CMainWnd::OnMenuCommand(dui::WPARAM record) {
    // The message carries a command record that this handler takes over; the unique_ptr frees it
    // on every return.
    const std::unique_ptr<dui::MenuCmd> command = dui::AdoptMenuCommand(record);
    if (!command)
        return;
    const QString& name = command->szName;
    if (name.compare(u"configuration", Qt::CaseInsensitive) == 0) {
        ShowMainWindow();
        return;
    }
    if (name.compare(u"exit", Qt::CaseInsensitive) == 0) {
        Exit();
        return;
    }
    // The numbers count from 1, as Page() expects, and one menu item may concern several models.
    for (int number : MenuItemModels(name))
        Page(number).OnMenuCommand(name);
}

void CMainWnd::OnTrayNotify(dui::LPARAM mouseMessage) {
    if (mouseMessage == dui::WM_LBUTTONUP) {
        // The tab is chosen only when the window was hidden. A window already on screen keeps the
        // page the user is looking at.
        if (!IsWindowVisible()) {
            SelectDeviceTab(deviceCount > 0 ? kDeviceListTab : kNoDeviceTab);
            ShowWindow(true);
        }
        Restore();
        BringToFront();
    } else if (mouseMessage == dui::WM_RBUTTONUP) {
        // Every right click makes a new menu, and the assignment destroys the one before. It opens
        // 50 pixels above the cursor: a click at y 700 places it at 650.
        trayMenu = std::make_unique<dui::CMenuWnd>();
        const QPoint cursor = QCursor::pos();
        trayMenu->Init(nullptr, QStringLiteral("traymenu.xml"), QPoint(cursor.x(), cursor.y() - 50),
                       &m_pm, nullptr, kTrayMenuAlignment);
        trayMenu->ResizeMenu();
    }
}

void CMainWnd::OnShowDpiOsd(dui::WPARAM modelIndex, dui::LPARAM value) {
    if (feedbackEnabled == 0)
        return;
    const ModelDescriptor* model = ModelByIndex(static_cast<int>(modelIndex));
    if (!model || modelIndex >= static_cast<dui::WPARAM>(kModelCount))
        return;
    const QString name = ModelText(model->displayName);
    // Restarting the timer on each change keeps the popup up through a run of DPI steps, until
    // 2000 ms after the last one.
    win::KillTimer(GetHWND(), TIMER_DPI_OSD_CLOSE);
    win::SetTimer(GetHWND(), TIMER_DPI_OSD_CLOSE, kDpiOsdMs);
    if (!model->hasXyDpi) {
        ShowScreenPopup(dpiPopup, [&](CDPIMsg& popup) {
            // The value counts steps of 50 DPI: 16 is shown as 800.
            popup.dpiText = QStringLiteral("DPI: ") + kOsdValue.arg(value * 50);
            popup.deviceName = name;
            popup.progressMin = 1;
            popup.progressMax = model->osdDpiMax;
            popup.progressValue = static_cast<int>(value);
        });
        return;
    }
    ShowScreenPopup(dpiXYPopup, [&](CDPIXYMsg& popup) {
        // X is in the low 16 bits and Y in the next 16: 0x00200010 gives 16 and 32 steps, shown as
        // 800 and 1600.
        popup.dpiXText = QStringLiteral("X: ") + kOsdValue.arg((value & 0xFFFF) * 50);
        popup.dpiYText = QStringLiteral("Y: ") + kOsdValue.arg(((value >> 16) & 0xFFFF) * 50);
        popup.deviceName = name;
    });
}

template <class Popup, class Fill>
void CMainWnd::ShowScreenPopup(Popup*& holder, Fill fill) {
    if (holder) {
        fill(*holder);
        holder->Update();
        return;
    }
    auto* popup = new Popup;
    fill(*popup);
    // The holder is set before the popup opens, so a further DPI message from then on updates this
    // popup instead of making a second one.
    HoldUntilEnd(holder, popup);
    OpenScreenPopup(*popup, GetHWND());
}

void CMainWnd::CloseDpiPopups(bool atOnce) {
    EndPopup(std::exchange(dpiPopup, nullptr), atOnce);
    EndPopup(std::exchange(dpiXYPopup, nullptr), atOnce);
}

void CMainWnd::Notify(dui::TNotifyUI& msg) {
    // Messages from a page's controls carry its virtual window name and go through the base class
    // to that page. An empty or unregistered name is handled by the window itself.
    if (!msg.sVirtualWnd.isEmpty() && GetVirtualWnd(msg.sVirtualWnd)) {
        WindowImplBase::Notify(msg);
        return;
    }
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK)) {
        OnClick(msg);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_ITEMSELECT) && comboLan &&
               msg.pSender == comboLan) {
        // The list counts from 0 and language ids from 1, so the first entry is language 1.
        languageId = comboLan->GetCurSel() + 1;
        SwitchLanguage(languageId);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK) && checkStartup &&
               msg.pSender == checkStartup) {
        SetStartup(checkStartup->GetCheck() ? 1 : 0);
    }
}

void CMainWnd::OnClick(dui::TNotifyUI& msg) {
    dui::CControlUI* sender = msg.pSender;
    // Must come before the comparisons: a control missing from the skin is null too, and a null
    // sender would match it.
    if (!sender)
        return;
    if (sender == exitBtn) {
        // Only hides the window; the program goes on in the tray until "exit" is chosen in its
        // menu.
        ShowWindow(false);
    } else if (sender == minBtn) {
        Minimize();
    } else if (sender == btnSetting) {
        OpenSettingsPanel();
    } else if (sender == verDisableWindows) {
        // This control is shown while the settings panel is open, and a click on it closes the
        // panel.
        verDisableWindows->SetVisible(false);
        EndPopup(std::exchange(settingsPanel, nullptr), false);
    } else if (sender == btnWebsite) {
        if (!win::OpenHttpsAddress(kWebsiteAddress))
            ShowMsgWnd(GetHWND(), QStringLiteral("website_failed_text"));
    } else {
        for (int k = 1; k <= kDeviceSlotCount; ++k) {
            if (sender != btnDevice[static_cast<std::size_t>(k - 1)])
                continue;
            // Button k belongs to display index k - 1, so button 1 opens tab 2. Selecting the tab
            // also builds the page, through the handler set in FindControls.
            SelectDeviceTab(k + 1);
            for (PageHost* page : pages_) {
                if (page->Model().displayIndex == k - 1)
                    page->ResumeChargingAnimation();
            }
        }
    }
}

void CMainWnd::OpenSettingsPanel() {
    if (verDisableWindows)
        verDisableWindows->SetVisible(true);
    // A panel that is still open is let go first, so the member refers to one panel at a time.
    EndPopup(std::exchange(settingsPanel, nullptr), false);
    auto* panel = new CAboutWnd;
    HoldUntilEnd(settingsPanel, panel);
    panel->lanId = languageId;
    panel->startup = startupEnabled;
    panel->feedback = feedbackEnabled;
    panel->lowPower = lowPowerEnabled;
    panel->mainWindow = GetHWND();
    if (!panel->Create(nullptr, QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW,
                       0, 0, 800, 800))
        return;
    // The window may be destroyed while the panel is open, for example by "exit" in the tray menu.
    // The handle is therefore kept in a local, and no member is touched until IsWindow confirms
    // that the window is still there.
    const auto alive = GetHWND();
    panel->ShowModal();
    if (!win::IsWindow(alive))
        return;
    if (verDisableWindows)
        verDisableWindows->SetVisible(false);
}

// Serves both the check box and the settings panel's message, and keeps the member, the settings
// file and the system's autostart entry in step.
void CMainWnd::SetStartup(int on) {
    startupEnabled = on;
    if (on == 1) {
        config_->SaveStartup(1);
        win::EnableAutostart();
    } else {
        config_->SaveStartup(0);
        win::DisableAutostart();
    }
}

void CMainWnd::OnSaveFailed() {
    // The flag is set before the box opens, so failures reported while it is on screen do not open
    // more boxes.
    if (std::exchange(saveFailureShown_, true))
        return;
    ShowMsgWnd(GetHWND(), QStringLiteral("save_failed_text"));
}

void CMainWnd::SwitchLanguage(int id) {
    auto& resources = dui::CResourceManager::GetInstance();
    resources.LoadLanguage(LanguageFile(id));
    // Texts are reloaded after the new language file is in place, then the window is redrawn and
    // the pages refresh their sub pages.
    resources.ReloadText();
    m_pm.Invalidate();
    m_pm.NeedUpdate();
    for (PageHost* page : pages_)
        page->RefreshSubPages();
    languageId = id;
    config_->SaveLanguageId(id);
}

void CMainWnd::SelectDeviceTab(int index) {
    if (deviceTabSwitch)
        deviceTabSwitch->SelectItem(index);
}

// Counts from zero on every call rather than adjusting the old number, so repeated or missed state
// messages cannot make it drift.
void CMainWnd::RefreshDeviceList() {
    deviceCount = 0;
    for (PageHost* page : pages_) {
        const bool up = page->AnyLinkUp();
        if (dui::CControlUI* entry =
                verDevice[static_cast<std::size_t>(page->Model().displayIndex)])
            entry->SetVisible(up);
        if (up) {
            ++deviceCount;
            page->Build();
        }
    }
    // While the window is hidden the tab is left alone; it is chosen from deviceCount when the
    // window is next shown.
    if (IsWindowVisible())
        SelectDeviceTab(deviceCount > 0 ? kDeviceListTab : kNoDeviceTab);
}

void CMainWnd::ShowMainWindow() {
    win::Trace("show main window");
    SelectDeviceTab(deviceCount > 0 ? kDeviceListTab : kNoDeviceTab);
    // ShowWindow brings back a hidden window and Restore a minimised one, so both are needed to
    // cover either state.
    ShowWindow(true);
    Restore();
    BringToFront();
}

void CMainWnd::OnApplyBegin(dui::WPARAM steps, dui::LPARAM lParam) {
    if (!IsWindowVisible())
        return;
    SetTextKey(labelDownload, QStringLiteral("downloading_text"));
    // The ring shows only for an lParam of 0; the label and the progress bar are set up in either
    // case.
    if (applyRing)
        applyRing->SetVisible(lParam == 0);
    if (progress) {
        progress->SetValue(0);
        progress->SetMinValue(0);
        progress->SetMaxValue(static_cast<int>(steps));
    }
}

void CMainWnd::OnApplyProgress(dui::WPARAM done) {
    if (!IsWindowVisible() || !progress)
        return;
    progress->SetValue(static_cast<int>(done));
    // With 5 steps, the report of 5 reaches the maximum set in OnApplyBegin. The ring then stays
    // another 200 ms, until TIMER_APPLY_DONE hides it.
    if (static_cast<int>(done) == progress->GetMaxValue()) {
        SetTextKey(labelDownload, QStringLiteral("downloaded_text"));
        win::SetTimer(GetHWND(), TIMER_APPLY_DONE, kApplyDoneMs);
    }
}

} // namespace velqor
