#pragma once

// The one main window: the device list and pages, the title-area buttons, the tray icon and
// its menu, the settings mirror, the popups, and the routing of window messages, timers,
// menu commands and hooked input to the eleven device pages.

#include "app/config/ConfigFile.h"
#include "link/LinkHost.h"
#include "link/receivers/ReceiverMonitors.h"
#include "link/receivers/ReceiverPages.h"
#include "model/WindowMessages.h"
#include "pages/PageHost.h"
#include "platform/dui/TrayIcon.h"
#include "platform/dui/Window.h"
#include "platform/hid/DeviceChanges.h"
#include "platform/hook/HookTable.h"

#include <array>
#include <functional>
#include <memory>
#include <tuple>

namespace velqor {

namespace dui {
class CMenuWnd;
class CTabLayoutUI;
class CProgressUI;
class CComboUI;
class CCheckBoxUI;
} // namespace dui

class CDPIMsg;
class CDPIXYMsg;
class CAboutWnd;

inline constexpr int kDeviceSlotCount = 20;

class CMainWnd : public dui::WindowImplBase, private ReceiverPages {
public:
    CMainWnd();
    ~CMainWnd() override;

    // Makes the window (800 x 572, built from "main.xml"); null when the skin cannot be built.
    dui::HWND CreateMainWindow();
    void ShowMainWindow();
    void RefreshDeviceList();
    void SwitchLanguage(int languageId);
    // Called when the window is destroyed, to end the message loop.
    void SetQuitHandler(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }
    // Stops what runs beside the UI thread, before the window goes.
    void StopBackgroundWork();
    // The orderly end of "exit" in the tray menu: the background work stops, then the window
    // goes and the message loop ends.
    void Exit();

    PageHost& Page(int number) { return *pages_[static_cast<std::size_t>(number - 1)]; }
    CDPIMsg* DpiPopup() const { return dpiPopup; }
    CDPIXYMsg* DpiXYPopup() const { return dpiXYPopup; }
    CAboutWnd* SettingsPanel() const { return settingsPanel; }
    int LanguageId() const { return languageId; }
    int DeviceCount() const { return deviceCount; }

    dui::CControlUI* CreateControl(const QString& className) override;
    void Notify(dui::TNotifyUI& msg) override;

protected:
    QString GetWindowClassName() const override;
    QString GetSkinFile() const override;
    void InitWindow() override;
    void OnClick(dui::TNotifyUI& msg) override;
    void OnFinalMessage(dui::HWND window) override;
    dui::LRESULT OnDestroy(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam,
                           bool& handled) override;
    dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam,
                                     bool& handled) override;

private:
    void FindControls();
    void LoadSettings();
    void OnTimer(dui::UINT_PTR id);
    dui::LRESULT OnHookInput(dui::WPARAM wParam, dui::LPARAM lParam);
    void OnMenuCommand(dui::WPARAM record);
    void OnTrayNotify(dui::LPARAM mouseMessage);
    void OnShowDpiOsd(dui::WPARAM modelIndex, dui::LPARAM value);
    // Updates the open popup of a holder, or opens one.
    template <class Popup, class Fill>
    void ShowScreenPopup(Popup*& holder, Fill fill);
    void CloseDpiPopups(bool atOnce);
    void OpenSettingsPanel();
    void SetStartup(int on);
    // Tells the user once per session that a save failed; later saves keep trying.
    void OnSaveFailed();
    void OnApplyBegin(dui::WPARAM steps, dui::LPARAM lParam);
    void OnApplyProgress(dui::WPARAM done);
    void SelectDeviceTab(int index);
    // Device arrivals and removals: the udev notifications as WM_DEVICECHANGE, then the
    // receiver monitors.
    void RegisterUsbNotification();
    void OnDeviceChange(dui::WPARAM event, dui::LPARAM pathRecord);

    // ReceiverPages
    DeviceLink* PageLink(int modelIndex) override;
    void ShowDeviceContainer(int modelIndex) override;
    // WM_SHOW_DEVICE_ENTRY: the model's entry shows; the tab stays.
    void ShowDeviceEntry(dui::WPARAM modelIndex);
    // The page of a device list slot, or null.
    PageHost* PageAt(int displayIndex);

    // Controls of "main.xml"; null when the skin lacks them.
    dui::CControlUI* btnSetting = nullptr;
    dui::CControlUI* minBtn = nullptr;
    dui::CControlUI* exitBtn = nullptr;
    dui::CTabLayoutUI* deviceTabSwitch = nullptr;
    std::array<dui::CControlUI*, kDeviceSlotCount> btnDevice{};
    std::array<dui::CControlUI*, kDeviceSlotCount> verDevice{};
    dui::CControlUI* btnWebsite = nullptr;
    dui::CComboUI* comboLan = nullptr;
    dui::CCheckBoxUI* checkStartup = nullptr;
    dui::CControlUI* applyRing = nullptr;
    dui::CProgressUI* progress = nullptr;
    dui::CControlUI* labelDownload = nullptr;
    dui::CControlUI* verDisableWindows = nullptr;

    std::unique_ptr<dui::CMenuWnd> trayMenu;
    dui::CTrayIcon trayIcon;
    hook::HookTable hookTable;
    std::tuple<CMS_1_Page, CMS_2_Page, CMS_3_Page, CMS_4_Page, CMS_5_Page, CMS_6_Page, CMS_7_Page,
               CMS_8_Page, CMS_9_Page, CMS_10_Page, CMS_11_Page>
        pageObjects_;
    std::array<PageHost*, kModelCount> pages_;
    // After the pages, so that they go first.
    std::unique_ptr<WindowLinkHost> linkHost_;
    std::unique_ptr<ReceiverMonitors> monitors_;
    hid::DeviceChangeSubscription deviceChanges_;
    CDPIMsg* dpiPopup = nullptr;
    CDPIXYMsg* dpiXYPopup = nullptr;
    CAboutWnd* settingsPanel = nullptr;
    int deviceCount = 0;
    int languageId = 0;
    int feedbackEnabled = 0;
    int startupEnabled = 0;
    int lowPowerEnabled = 0;
    std::unique_ptr<ConfigFile> config_;
    bool saveFailureShown_ = false;
    CaptureFlags captureFlags;
    bool hooksLoaded_ = false;
    std::function<void()> onQuit_;
};

} // namespace velqor
