/*
 * Ties the mouse's links to the page: driver callbacks, timers and link events come in, and
 * session changes, device requests and observer calls go out. Start opens the driver and records
 * which links are up; Shutdown ends the device thread and closes the driver. An event passes
 * through OnDeviceEvent, which updates the session under its lock, and then React, which shows the
 * outcome after the lock is released. Work from other carriers is queued and run when its page
 * message arrives, so React stays on the UI thread.
 */
#include "link/DeviceLink.h"

#include "link/BleGattControl.h"
#include "link/DeviceRequest.h"
#include "link/LinkHost.h"
#include "link/LinkObserver.h"
#include "model/WindowMessages.h"
#include "platform/hid/Hid.h"
#include "platform/win/Trace.h"

namespace velqor {

namespace {

// Driver codes whose upper half is 0x7F00 report plugging, with the kind in the lower half:
// 0x7F000001 is an arrival, 0x7F000002 a removal.
constexpr std::uint32_t kPlugCodeMask = 0xFFFF0000;
constexpr std::uint32_t kPlugCodeBase = 0x7F000000;

class NoReactions final : public LinkObserver {};

LinkObserver& NoObserver() {
    static NoReactions none;
    return none;
}

} // namespace

// The runner gets the subscription as a callback, so the GATT link may be set, replaced or cleared
// after construction.
DeviceLink::DeviceLink(const ModelDescriptor& model, LinkHost& host,
                       DeviceSession::SaveFunction save)
    : model_(model)
    , host_(host)
    , observer_(&NoObserver())
    , session_(model, std::move(save))
    , sender_(model, session_, host, driver_)
    , runner_(model, session_, sender_, host, [this] { SubscribeBle(); })
    , thread_(model, session_, runner_) {}

DeviceLink::~DeviceLink() {
    Shutdown();
}

// Null selects the shared observer that does nothing, so calls to the observer need no null check.
void DeviceLink::SetObserver(LinkObserver* observer) {
    observer_ = observer != nullptr ? observer : &NoObserver();
}

void DeviceLink::Start() {
    driver_.Set_VIDPID(model_.wiredVid, model_.wiredPid);
    // The callback only posts to the host; the event itself is handled later, in OnPageMessage.
    driver_.Open_DevMonitor([this](std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) { host_.Post(message, wParam, lParam); },
                            model_.MessageId(page_message::WM_DRIVER_EVENT),
                            model_.MessageId(page_message::WM_DRIVER_PLUG));

    if (driver_.Open_FeatureDevice() != 0) {
        WiredUpAtStart();
    } else {
        session_.Lock()->links.wiredLinkState = kWiredDown;
        Ui().ShowLinkIndicator(LINK_WIRED, false);
    }

    bool bleFound = false;
    if (hid::hid_init() == 0) {
        hid::hid_device_info* devices = hid::hid_enumerate(model_.bleVid, model_.blePid);
        bleFound = devices != nullptr;
        // The list is freed whether or not a device was found; hidapi accepts null here. If
        // hid_init fails, Bluetooth counts as down.
        hid::hid_free_enumeration(devices);
    }
    bool anyUp = false;
    {
        // The enumeration is finished before the session is locked, and the lock ends before the
        // message and timers below.
        const auto s = session_.Lock();
        s->links.bleLinkUp = bleFound ? 1 : 0;
        anyUp = s->links.AnyUp();
        s->links.anyLinkUp = anyUp ? 1 : 0;
    }
    Post(WM_DEVICE_STATE_CHANGED);
    if (anyUp) {
        SetTimer(page_timer::TIMER_FOREGROUND_WATCH, 2000);
    } else {
        KillTimer(page_timer::TIMER_FOREGROUND_WATCH);
        if (model_.hasOledPage) {
            KillTimer(model_.timers.oledCountdown);
        }
    }
}

void DeviceLink::Shutdown() {
    // The device thread stops before the driver closes, so no request is still using the driver.
    // The flag keeps the destructor from closing it again after an explicit Shutdown.
    thread_.Stop();
    if (!driverClosed_) {
        driverClosed_ = true;
        driver_.Close_FeatureDevice();
        driver_.Close_DevMonitor();
    }
}

bool DeviceLink::OnPageMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // The signed 64-bit difference makes a message just below the base -1 instead of a huge
    // unsigned number, so it falls through to default.
    const auto offset = static_cast<std::int64_t>(message) - model_.messageBase;
    switch (offset) {
    case WM_LINK_UI_WORK:
        RunUiWork();
        return true;
    case page_message::WM_DRIVER_EVENT:
        OnDriverEvent(DriverEventCode(wParam, lParam));
        return true;
    case page_message::WM_DRIVER_PLUG:
        // Any wParam other than 0 or 1 becomes the bare base code, whose lower half is 0 and which
        // OnDriverEvent drops.
        OnDriverEvent(wParam == 1   ? DRIVER_DEVICE_ARRIVED
                      : wParam == 0 ? DRIVER_DEVICE_REMOVED
                                    : kPlugCodeBase);
        return true;
    case page_message::WM_DEVICE_REQUEST:
        thread_.PostRequest(static_cast<std::uint32_t>(wParam));
        return true;
    case page_message::WM_OLED_COUNTDOWN_END:
        if (!model_.hasOledPage) {
            return false;
        }
        thread_.PostRequest(REQ_COUNTDOWN_END);
        return true;
    default:
        return false;
    }
}

bool DeviceLink::OnTimer(win::UINT_PTR id) {
    const auto offset = static_cast<std::int64_t>(id) - model_.timerBase;
    switch (offset) {
    case page_timer::TIMER_RECEIVER_WATCHDOG:
        // The watchdogs fire once: the timer is killed first, then the link it watched is set to
        // down.
        KillTimer(page_timer::TIMER_RECEIVER_WATCHDOG);
        SetReceiverLinkState(0);
        return true;
    case page_timer::TIMER_4K_WATCHDOG:
        KillTimer(page_timer::TIMER_4K_WATCHDOG);
        Set4kLinkState(0);
        return true;
    case page_timer::TIMER_4K_HANDSHAKE_WATCHDOG:
        KillTimer(page_timer::TIMER_4K_HANDSHAKE_WATCHDOG);
        Set4kHandshakeLinkState(0);
        return true;
    case TIMER_CABLE_ARRIVAL:
        KillTimer(TIMER_CABLE_ARRIVAL);
        if (arrivalPending_) {
            // Cleared before the queued codes are replayed, or OnDriverEvent would put each one
            // back in the queue.
            arrivalPending_ = false;
            CableArrived();
            // Replays in order of arrival what came in during the wait. If a replayed code starts
            // another wait, the loop stops and the rest stay queued. With removed, arrived, X
            // queued and the link down after the removal, X waits for the next timer.
            while (!arrivalPending_ && !pendingDriverCodes_.empty()) {
                const std::uint32_t code = pendingDriverCodes_.front();
                pendingDriverCodes_.pop_front();
                OnDriverEvent(code);
            }
        }
        return true;
    case page_timer::TIMER_BLE_SUBSCRIBE: {
        KillTimer(page_timer::TIMER_BLE_SUBSCRIBE);
        PostRequest(REQ_BLE_SUBSCRIBE);
        // The first apply over Bluetooth waits for the subscription, queued behind it.
        const bool postApply = PostsFirstApplyOnLinkUp() && !session_.Lock()->apply.appliedOnce;
        if (postApply) {
            PostRequest(REQ_APPLY);
        }
        return true;
    }
    default:
        return false;
    }
}

void DeviceLink::SetGattControl(BleGattControl* gatt) {
    // SubscribeBle holds the same mutex while it subscribes, so this call can wait for the
    // Bluetooth stack. Once it returns, the previous link is no longer in use here.
    std::lock_guard lock(gattMutex_);
    gatt_ = gatt;
}

void DeviceLink::SubscribeBle() {
    std::lock_guard lock(gattMutex_);
    if (gatt_ != nullptr && !gatt_->Subscribed()) {
        gatt_->SubscribeNotifications();
    }
}

// Goes by way of the page's messages: OnPageMessage hands the id to the device thread.
void DeviceLink::PostRequest(std::uint32_t id) {
    Post(model_.MessageId(page_message::WM_DEVICE_REQUEST), id, 0);
}

void DeviceLink::OnDriverEvent(std::uint32_t code) {
    // While an arrival is settling, every code is held back, a removal included, so that none
    // overtakes it.
    if (arrivalPending_) {
        pendingDriverCodes_.push_back(code);
        return;
    }
    if ((code & kPlugCodeMask) == kPlugCodeBase) {
        const std::uint32_t plug = code & 0xFFFF;
        // An arrival counts only while the wired link is down; a repeated one is ignored.
        if (plug == 1 && !session_.Links().WiredUp()) {
            arrivalPending_ = true;
            SetTimer(TIMER_CABLE_ARRIVAL, kCableArrivalWaitMs);
        } else if (plug == 2) {
            CableRemoved();
        }
        return;
    }
    if (const auto event = EventFromDriverCode(code)) {
        OnDeviceEvent(EventCarrier::Cable, *event);
    }
}

void DeviceLink::OnDeviceEvent(EventCarrier carrier, const DeviceEvent& event) {
    const bool cableOrReceiver =
        carrier == EventCarrier::Cable || carrier == EventCarrier::Receiver;
    if (model_.hasXyDpi && cableOrReceiver && event.tag == model_.tag) {
        win::Trace("dwLeft = %04x dwRight = %04x", (event.type << 8) | event.tag, event.value);
    }
    EventOutcome out;
    {
        const auto s = session_.Lock();
        ProfileRecord* current = s->Current();
        // Without a current profile the event is dropped entirely, link and battery changes
        // included.
        if (current == nullptr) {
            return;
        }
        out = ApplyDeviceEvent(model_, carrier, event, *current, s->links, s->battery, s->apply);
        if (out.save) {
            s.RetakeLastWritten();
            s.Save();
        }
    }
    // Saving is already done, so the flag is cleared; otherwise an outcome that only saved would
    // differ from an empty one and be shown.
    out.save = false;
    if (out == EventOutcome{}) {
        return; // nothing to show
    }
    // Cable events come from the page's messages and timers, so they can react in place; the
    // others are queued with their own copy of the outcome.
    if (carrier == EventCarrier::Cable) {
        React(out);
    } else {
        RunOnUiThread([this, out] { React(out); });
    }
}

void DeviceLink::PostLinkState(LinkKind link, std::int32_t up) {
    RunOnUiThread([this, link, up] {
        switch (link) {
        case LINK_RECEIVER:
            SetReceiverLinkState(up);
            break;
        case LINK_4K:
            Set4kLinkState(up);
            break;
        case LINK_4K_HANDSHAKE:
            Set4kHandshakeLinkState(up);
            break;
        case LINK_BLE:
            SetBleLinkState(up);
            break;
        // Nothing to do: the wired link changes through the driver's plug codes instead.
        case LINK_WIRED:
            break;
        }
    });
}

void DeviceLink::RunOnUiThread(std::function<void()> work) {
    {
        std::lock_guard lock(uiWorkMutex_);
        uiWork_.push_back(std::move(work));
    }
    Post(model_.MessageId(WM_LINK_UI_WORK));
}

// Empties the whole queue, so one message may run several items and a later message may find none.
// Each item runs with the mutex released, which lets it queue more work.
void DeviceLink::RunUiWork() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(uiWorkMutex_);
            if (uiWork_.empty()) {
                return;
            }
            work = std::move(uiWork_.front());
            uiWork_.pop_front();
        }
        work();
    }
}

void DeviceLink::React(const EventOutcome& out) {
    if (out.receiverDroppedForCable) {
        Ui().ShowLinkIndicator(LINK_RECEIVER, false);
        Ui().ShowRateGroupForLink();
    }
    // The test is for presence, not value: a stored 0 still reaches the setter and takes the link
    // down, while an absent value leaves it alone.
    if (out.setReceiverLink) {
        SetReceiverLinkState(*out.setReceiverLink);
    }
    if (out.set4kLink) {
        Set4kLinkState(*out.set4kLink);
    }
    if (out.set4kHandshakeLink) {
        Set4kHandshakeLinkState(*out.set4kHandshakeLink);
    }
    if (out.newerVibrationGroupShown) {
        Ui().ShowNewerVibrationGroup(*out.newerVibrationGroupShown);
    }
    if (out.postApply) {
        PostRequest(REQ_APPLY);
    }
    if (out.dpiLevelSelected) {
        Ui().SelectDpiLevel(*out.dpiLevelSelected);
    }
    if (out.dpiOsd) {
        Post(WM_SHOW_DPI_OSD, static_cast<win::WPARAM>(model_.displayIndex), *out.dpiOsd);
    }
    if (out.lightSectionsChanged) {
        Ui().ShowLightSections();
    }
    // Steps run in list order, so the last one decides what the battery view ends up showing.
    for (const BatteryViewStep& step : out.batteryView) {
        switch (step.kind) {
        case BatteryViewStep::HideCharging:
            Ui().HideChargingView();
            break;
        case BatteryViewStep::ShowCharging:
            SetTimer(page_timer::TIMER_CHARGING_ANIMATION, 30);
            Ui().ShowChargingView();
            break;
        case BatteryViewStep::ShowLevel:
            Ui().ShowBatteryLevel(step.percent);
            break;
        }
    }
    if (out.lowBattery) {
        Ui().StartLowBatteryBlink();
    }
    if (out.lowBatteryVibrationOff) {
        Ui().SetLowBatteryVibrationOff(*out.lowBatteryVibrationOff);
    }
    if (out.postOptionPair) {
        PostRequest(REQ_OPTION_PAIR);
    }
    if (out.vibrationModeSelected) {
        Ui().SelectVibrationMode(*out.vibrationModeSelected);
    }
}

void DeviceLink::SetTimer(int offset, win::UINT elapseMs) {
    host_.SetTimer(model_.TimerId(offset), elapseMs);
}

void DeviceLink::KillTimer(int offset) {
    host_.KillTimer(model_.TimerId(offset));
}

// Sends the number as given; callers that mean one of the page's own messages convert it with
// MessageId first.
void DeviceLink::Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    host_.Post(message, wParam, lParam);
}

bool DeviceLink::PostsFirstApplyOnLinkUp() const {
    return model_.firstApplyTrigger == FirstApplyTrigger::LinkUp;
}

} // namespace velqor
