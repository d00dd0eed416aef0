#pragma once

// Everything between one model's page and its mouse that is not UI: the shared state, the
// cable driver, the sender, the device thread, the link setters and the event decoders.
// The page owns one, forwards its link messages and timers to it, and reacts to it through a
// LinkObserver.

#include "link/DeviceRequests.h"
#include "link/DeviceSession.h"
#include "link/DeviceThread.h"
#include "link/LinkState.h"
#include "link/PacketSender.h"
#include "link/events/DeviceEvent.h"
#include "model/ModelTable.h"
#include "platform/driver/HidDriver.h"
#include "platform/win/Messages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

namespace velqor {

class BleGattControl;
class LinkHost;
class LinkObserver;

// Timer offset of the cable arrival wait; +1 carries no other timer in any model.
inline constexpr int TIMER_CABLE_ARRIVAL = 1;
// Message offset that tells the UI thread that link work handed to it waits; +1 carries no
// other message.
inline constexpr int WM_LINK_UI_WORK = 1;
inline constexpr int kCableArrivalWaitMs = 1000;

class DeviceLink {
public:
    DeviceLink(const ModelDescriptor& model, LinkHost& host,
               DeviceSession::SaveFunction save = nullptr);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const ModelDescriptor& Model() const { return model_; }
    DeviceSession& Session() { return session_; }
    PacketSender& Sender() { return sender_; }
    driver::HidDriver& Driver() { return driver_; }
    win::DWORD DeviceThreadId() const { return thread_.Id(); }

    // Null: no reactions. Set before Start.
    void SetObserver(LinkObserver* observer);
    // UI thread; waits for a subscription under way on the device thread.
    void SetGattControl(BleGattControl* gatt);

    // The cable part of the page's first initialisation: the driver bound and its monitor
    // opened, the cable and Bluetooth probed, the any-link flag set. UI thread.
    void Start();
    // Asks the device thread to end, without waiting: the running request ends after its packet
    // in flight, the queued ones are dropped and the profile saved.
    void RequestStop() { thread_.RequestStop(); }
    // Ends the device thread as above and waits for it, then closes the cable driver.
    void Shutdown();

    // UI thread: a message or timer of the page's blocks; false when the link does not own it.
    bool OnPageMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    bool OnTimer(win::UINT_PTR id);

    // UI thread: the foreground watch runs again while a link is up (the page stops it while
    // no program is bound).
    void WatchForeground();

    // Any thread: posts WM_DEVICE_REQUEST with the request to the main window.
    void PostRequest(std::uint32_t id);

    // UI thread: a plug code (DRIVER_DEVICE_ARRIVED, DRIVER_DEVICE_REMOVED) or an event code.
    void OnDriverEvent(std::uint32_t code);
    // Applies an event under the lock and saves when it changed the profile, on the calling
    // thread; the reactions (controls, timers, link setters) run on the UI thread: at once for
    // cable events, which arrive there, else handed to it in the order of the events.
    void OnDeviceEvent(EventCarrier carrier, const DeviceEvent& event);
    // Any thread: a link setter call, carried out on the UI thread in order.
    void PostLinkState(LinkKind link, std::int32_t up);

    // UI thread: a device arrival or removal (DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE) of an
    // interface path; the page recognises its Bluetooth LE mouse by the path's tokens.
    void OnDeviceChange(std::uint32_t event, std::string_view path);

    // The link setters, the one place a link goes up or down. UI thread.
    void SetReceiverLinkState(std::int32_t up);
    void Set4kLinkState(std::int32_t up);
    void Set4kHandshakeLinkState(std::int32_t up);
    void SetBleLinkState(std::int32_t up);

private:
    void React(const EventOutcome& out);
    // Device thread: REQ_BLE_SUBSCRIBE.
    void SubscribeBle();
    void RunOnUiThread(std::function<void()> work);
    void RunUiWork();
    void SetWirelessLinkState(LinkKind link, std::int32_t up);
    void WiredUpAtStart();
    void CableArrived();
    void CableRemoved();
    void AnyLinkUp();
    void NoLinkLeft();
    void DropReceiverLinks();
    void KillWatchdogs();
    void RestartCountdownIfOn();
    // Model 11: the work-mode controls that the link that came up offers.
    void ShowWorkModeControlsFor(LinkKind link);
    void SetTimer(int offset, win::UINT elapseMs);
    void KillTimer(int offset);
    void Post(win::UINT message, win::WPARAM wParam = 0, win::LPARAM lParam = 0);
    bool PostsFirstApplyOnLinkUp() const;
    LinkObserver& Ui() { return *observer_; }

    const ModelDescriptor& model_;
    LinkHost& host_;
    LinkObserver* observer_;
    // Set on the UI thread, which alone also uses it without the lock; the device thread's
    // subscription holds the lock.
    std::mutex gattMutex_;
    BleGattControl* gatt_ = nullptr;
    DeviceSession session_;
    driver::HidDriver driver_;
    PacketSender sender_;
    RequestRunner runner_;
    // Driver codes that came while the cable arrival waits; UI thread only.
    bool arrivalPending_ = false;
    std::deque<std::uint32_t> pendingDriverCodes_;
    bool driverClosed_ = false;
    std::mutex uiWorkMutex_;
    std::deque<std::function<void()>> uiWork_;
    DeviceThread thread_; // last: it ends before the rest goes
};

} // namespace velqor
