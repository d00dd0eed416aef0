// The link setters and the wired transitions of DeviceLink.

#include "link/BleGattControl.h"
#include "link/DeviceLink.h"
#include "link/DeviceRequest.h"
#include "link/LinkObserver.h"
#include "link/events/OledFields.h"
#include "model/WindowMessages.h"
#include "platform/hid/DeviceChanges.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace velqor {

namespace {

constexpr win::UINT kForegroundWatchMs = 2000;
constexpr win::UINT kBleSubscribeMs = 2000;
constexpr win::UINT kChargingAnimationMs = 30;
constexpr win::UINT kCountdownMs = 1000;

std::int32_t& LinkField(LinkState& links, LinkKind link) {
    switch (link) {
    case LINK_RECEIVER:
        return links.receiverLinkUp;
    case LINK_4K:
        return links.link4kUp;
    case LINK_4K_HANDSHAKE:
        return links.link4kHandshakeUp;
    case LINK_BLE:
        return links.bleLinkUp;
    case LINK_WIRED:
        break;
    }
    return links.wiredLinkState;
}

bool CountdownOn(const ProfileRecord& record) {
    bool on = false;
    WithOledProfile(record, [&](const auto& p) { on = p.countdownOn == 1; });
    return on;
}

} // namespace

void DeviceLink::SetReceiverLinkState(std::int32_t up) {
    SetWirelessLinkState(LINK_RECEIVER, up);
}

void DeviceLink::Set4kLinkState(std::int32_t up) {
    SetWirelessLinkState(LINK_4K, up);
}

void DeviceLink::Set4kHandshakeLinkState(std::int32_t up) {
    SetWirelessLinkState(LINK_4K_HANDSHAKE, up);
}

void DeviceLink::SetWirelessLinkState(LinkKind link, std::int32_t up) {
    bool anyUp = false;
    bool appliedOnce = false;
    {
        const auto s = session_.Lock();
        std::int32_t& field = LinkField(s->links, link);
        if (field == up) {
            return;
        }
        field = up;
        anyUp = s->links.AnyUp();
        s->links.anyLinkUp = anyUp ? 1 : 0;
        appliedOnce = s->apply.appliedOnce;
    }
    Ui().ShowLinkIndicator(link, up != 0);
    Ui().ShowRateGroupForLink();
    if (!anyUp) {
        NoLinkLeft();
        return;
    }
    if (!appliedOnce && PostsFirstApplyOnLinkUp()) {
        PostRequest(REQ_APPLY);
    }
    Post(WM_DEVICE_STATE_CHANGED);
    SetTimer(page_timer::TIMER_FOREGROUND_WATCH, kForegroundWatchMs);
    if (link != LINK_4K_HANDSHAKE) {
        RestartCountdownIfOn();
    }
    if (up != 0) {
        ShowWorkModeControlsFor(link);
    }
}

void DeviceLink::ShowWorkModeControlsFor(LinkKind link) {
    if (!model_.hasXyDpi) {
        return;
    }
    switch (link) {
    case LINK_WIRED:
    case LINK_RECEIVER:
        Ui().ShowWorkModeControls(false, true);
        break;
    case LINK_4K_HANDSHAKE:
        Ui().ShowWorkModeControls(true, true);
        break;
    case LINK_BLE:
        Ui().ShowWorkModeControls(false, false);
        break;
    default: // the 4K receiver leaves them
        break;
    }
}

void DeviceLink::SetBleLinkState(std::int32_t up) {
    session_.Lock()->links.bleLinkUp = up;
    if (up != 0) {
        if (gatt_ != nullptr) {
            gatt_->SetMatchTokens(model_.blePathMatch.vidToken, model_.blePathMatch.pidToken);
        }
        SetTimer(page_timer::TIMER_BLE_SUBSCRIBE, kBleSubscribeMs);
        Ui().ShowLinkIndicator(LINK_BLE, true);
        DropReceiverLinks();
        session_.Lock()->links.wiredLinkState = kWiredDown;
        Ui().ShowRateGroupForLink();
        KillWatchdogs();
        Ui().ShowBatteryLevel(100);
        ShowWorkModeControlsFor(LINK_BLE);
        session_.Lock()->links.anyLinkUp = 1;
        AnyLinkUp();
        // The first apply is posted when the subscription has been made (TIMER_BLE_SUBSCRIBE).
        return;
    }
    KillTimer(page_timer::TIMER_BLE_SUBSCRIBE);
    Ui().HideChargingView();
    if (gatt_ != nullptr) {
        gatt_->SetMatchTokens({}, {});
        gatt_->Unsubscribe();
    }
    Ui().ShowLinkIndicator(LINK_BLE, false);
    bool otherUp = false;
    {
        const auto s = session_.Lock();
        otherUp = s->links.WiredUp() || s->links.AnyReceiverUp();
        if (!otherUp) {
            s->links.anyLinkUp = 0;
        }
    }
    if (!otherUp) {
        NoLinkLeft();
    }
}

void DeviceLink::OnDeviceChange(std::uint32_t event, std::string_view path) {
    if (event != hid::DBT_DEVICEARRIVAL && event != hid::DBT_DEVICEREMOVECOMPLETE) {
        return;
    }
    std::string upper(path);
    std::ranges::transform(upper, upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find(model_.blePathMatch.vidToken) == std::string::npos ||
        upper.find(model_.blePathMatch.pidToken) == std::string::npos) {
        return;
    }
    if (event == hid::DBT_DEVICEREMOVECOMPLETE) {
        SetBleLinkState(0);
    } else if (session_.Links().bleLinkUp == 0) {
        SetBleLinkState(1);
    }
}

void DeviceLink::WiredUpAtStart() {
    session_.Lock()->links.wiredLinkState = kWiredUp;
    SetTimer(page_timer::TIMER_CHARGING_ANIMATION, kChargingAnimationMs);
    Ui().ShowChargingView();
    Ui().ShowLinkIndicator(LINK_WIRED, true);
    DropReceiverLinks();
    if (model_.number >= 5 && model_.number <= 10) {
        Ui().ShowRateGroupForLink();
    }
    KillWatchdogs();
    ShowWorkModeControlsFor(LINK_WIRED);
    if (PostsFirstApplyOnLinkUp() && !session_.Lock()->apply.appliedOnce) {
        PostRequest(REQ_APPLY);
    }
}

void DeviceLink::WatchForeground() {
    if (session_.Links().anyLinkUp != 0) {
        SetTimer(page_timer::TIMER_FOREGROUND_WATCH, kForegroundWatchMs);
    }
}

void DeviceLink::CableArrived() {
    if (session_.Links().WiredUp()) {
        return;
    }
    session_.Lock()->links.wiredLinkState = kWiredUp;
    driver_.Open_FeatureDevice(); // the link is up whatever it returns
    Ui().ShowLinkIndicator(LINK_WIRED, true);
    Ui().ShowRateGroupForLink();
    DropReceiverLinks();
    KillWatchdogs();
    Ui().ResetChargingSweep();
    SetTimer(page_timer::TIMER_CHARGING_ANIMATION, kChargingAnimationMs);
    Ui().ShowChargingView();
    ShowWorkModeControlsFor(LINK_WIRED);
    {
        const auto s = session_.Lock();
        if (s->links.bleLinkUp != 0 || s->links.AnyReceiverUp()) {
            return;
        }
        s->links.anyLinkUp = 1;
        s->apply.fullWrite = true;
    }
    Post(WM_DEVICE_STATE_CHANGED);
    SetTimer(page_timer::TIMER_FOREGROUND_WATCH, kForegroundWatchMs);
    PostRequest(REQ_APPLY);
    RestartCountdownIfOn();
}

void DeviceLink::CableRemoved() {
    {
        const auto s = session_.Lock();
        if (s->links.wiredLinkState == kWiredDown) {
            return;
        }
        s->links.wiredLinkState = kWiredDown;
    }
    driver_.Close_FeatureDevice();
    Ui().ShowLinkIndicator(LINK_WIRED, false);
    Ui().ShowRateGroupForLink();
    Ui().HideChargingView();
    {
        const auto s = session_.Lock();
        if (s->links.AnyUp()) {
            return;
        }
        s->links.anyLinkUp = 0;
    }
    NoLinkLeft();
}

void DeviceLink::AnyLinkUp() {
    Post(WM_DEVICE_STATE_CHANGED);
    SetTimer(page_timer::TIMER_FOREGROUND_WATCH, kForegroundWatchMs);
    RestartCountdownIfOn();
}

void DeviceLink::NoLinkLeft() {
    Post(WM_DEVICE_STATE_CHANGED);
    KillTimer(page_timer::TIMER_FOREGROUND_WATCH);
    if (model_.hasOledPage) {
        KillTimer(model_.timers.oledCountdown);
    }
}

void DeviceLink::DropReceiverLinks() {
    SetReceiverLinkState(0);
    Set4kLinkState(0);
    Set4kHandshakeLinkState(0);
}

void DeviceLink::KillWatchdogs() {
    KillTimer(page_timer::TIMER_RECEIVER_WATCHDOG);
    KillTimer(page_timer::TIMER_4K_WATCHDOG);
    KillTimer(page_timer::TIMER_4K_HANDSHAKE_WATCHDOG);
}

void DeviceLink::RestartCountdownIfOn() {
    if (!model_.hasOledPage) {
        return;
    }
    bool on = false;
    {
        const auto s = session_.Lock();
        const ProfileRecord* current = s->Current();
        on = current != nullptr && CountdownOn(*current);
    }
    if (on) {
        KillTimer(model_.timers.oledCountdown);
        SetTimer(model_.timers.oledCountdown, kCountdownMs);
    }
}

} // namespace velqor
