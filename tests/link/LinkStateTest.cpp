#include "CableLinkFixture.h"
#include "link/DeviceRequest.h"
#include "model/WindowMessages.h"
#include "platform/hid/DeviceChanges.h"

#include <thread>

namespace velqor::test {
namespace {

class LinkStates : public CableLinkFixture, public testing::Test {
protected:
    void StartQuiet(int number, bool plugged) {
        Start(number, plugged);
        window.RunFor(30000);
        window.ClearMessages();
    }
    std::size_t Applies() const {
        return window.MessagesOf(PageMessage(page_message::WM_DEVICE_REQUEST)).size();
    }
    std::size_t StateChanges() const { return window.MessagesOf(WM_DEVICE_STATE_CHANGED).size(); }
    bool ForegroundWatch() const {
        return window.TimerArmed(model().TimerId(page_timer::TIMER_FOREGROUND_WATCH));
    }
    LinkState Links() { return link->Session().Links(); }
};

// A receiver link that comes up first applies the profile on models 1, 3-10 (not on 2), and
// the last link going down stops the foreground watch. A setter given the value its link
// already has does nothing.
TEST_F(LinkStates, ReceiverLinkUpAndDown) {
    for (const int number : {9, 2}) {
        SCOPED_TRACE(number);
        StartQuiet(number, false);
        link->SetReceiverLinkState(0);
        EXPECT_TRUE(window.Messages().empty());

        link->SetReceiverLinkState(1);
        EXPECT_EQ(Applies(), number == 9 ? 1u : 0u);
        EXPECT_EQ(StateChanges(), 1u);
        EXPECT_TRUE(ForegroundWatch());
        EXPECT_EQ(Links().anyLinkUp, 1);

        link->SetReceiverLinkState(0);
        EXPECT_EQ(StateChanges(), 2u);
        EXPECT_FALSE(ForegroundWatch());
        EXPECT_EQ(Links().anyLinkUp, 0);
        ShutDown();
        link.reset();
    }
}

// Model 11's performance page offers the work modes by the link that came up: the cable and the
// 2.4 GHz receiver every rate without the work modes, the 4K-handshake receiver both, Bluetooth
// neither; the 4K receiver leaves them, and models without work modes are never asked.
TEST_F(LinkStates, WorkModeControlsFollowTheLinkThatCameUp) {
    using Shown = std::optional<std::pair<bool, bool>>;
    StartQuiet(11, false);
    EXPECT_EQ(observer.workModeControls, Shown{});
    link->Set4kHandshakeLinkState(1);
    EXPECT_EQ(observer.workModeControls, Shown({true, true}));
    link->SetReceiverLinkState(1);
    EXPECT_EQ(observer.workModeControls, Shown({false, true}));
    link->SetBleLinkState(1);
    EXPECT_EQ(observer.workModeControls, Shown({false, false}));
    link->Set4kLinkState(1);
    EXPECT_EQ(observer.workModeControls, Shown({false, false}));
    ShutDown();
    link.reset();

    observer.workModeControls.reset();
    StartQuiet(9, false);
    link->SetReceiverLinkState(1);
    link->Set4kHandshakeLinkState(1);
    EXPECT_EQ(observer.workModeControls, Shown{});
}

// The 2.4 GHz link going down while the cable is up keeps the any-link flag and re-arms the
// foreground watch.
TEST_F(LinkStates, ReceiverDownWhileCableUp) {
    StartQuiet(9, true);
    link->SetReceiverLinkState(1);
    window.ClearMessages();
    link->SetReceiverLinkState(0);
    EXPECT_EQ(Links().anyLinkUp, 1);
    EXPECT_EQ(StateChanges(), 1u);
    EXPECT_TRUE(ForegroundWatch());
}

// Bluetooth up marks the cable down without closing it; a removal then changes nothing, and
// the next arrival brings the cable back without a state message or an apply.
TEST_F(LinkStates, BluetoothOverTheCable) {
    StartQuiet(9, true);
    link->OnDeviceChange(hid::DBT_DEVICEARRIVAL, R"(\\?\hid#{00001812}_dev_vid&02045e_pid&0272)");
    EXPECT_EQ(Links().bleLinkUp, 1);
    EXPECT_FALSE(Links().WiredUp());
    EXPECT_TRUE(observer.wiredShown);

    window.ClearMessages();
    link->OnPageMessage(PageMessage(page_message::WM_DRIVER_PLUG), 0, 0);
    link->OnPageMessage(PageMessage(page_message::WM_DRIVER_PLUG), 1, 0);
    window.RunFor(kCableArrivalWaitMs);
    EXPECT_TRUE(Links().WiredUp());
    EXPECT_EQ(StateChanges(), 0u);
    EXPECT_EQ(Applies(), 0u);
}

// The first apply over Bluetooth waits for the notification subscription, 2000 ms after the
// link came up; another model's mouse is not this page's.
TEST_F(LinkStates, BluetoothFirstApplyAfterSubscription) {
    StartQuiet(9, false);
    link->OnDeviceChange(hid::DBT_DEVICEARRIVAL, R"(\\?\bthledevice#vid&02045e_pid&0273)");
    EXPECT_EQ(Links().bleLinkUp, 0);

    const std::int64_t up = clock.Now();
    link->OnDeviceChange(hid::DBT_DEVICEARRIVAL, R"(\\?\bthledevice#vid&02045e_pid&0272)");
    EXPECT_EQ(Links().bleLinkUp, 1);
    EXPECT_EQ(Applies(), 0u);
    window.RunFor(2000);
    // The subscription goes to the device thread, and the first apply behind it.
    const auto requests = window.MessagesOf(PageMessage(page_message::WM_DEVICE_REQUEST));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].timeMs, up + 2000);
    EXPECT_EQ(requests[0].wParam, REQ_BLE_SUBSCRIBE);
    EXPECT_EQ(requests[1].timeMs, up + 2000);
    EXPECT_EQ(requests[1].wParam, REQ_APPLY);

    link->OnDeviceChange(hid::DBT_DEVICEREMOVECOMPLETE, R"(\\?\BTHLEDEVICE#VID&02045E_PID&0272)");
    EXPECT_EQ(Links().bleLinkUp, 0);
    EXPECT_EQ(Links().anyLinkUp, 0);
}

// A receiver report decoded on its polling thread changes the record and the battery state
// there, while the reactions and the link setters run on the UI thread, in report order.
TEST_F(LinkStates, PollThreadEventsReactOnTheUiThread) {
    StartQuiet(9, false);
    std::thread poll([&] {
        link->PostLinkState(LINK_RECEIVER, 1);
        link->OnDeviceEvent(EventCarrier::Receiver,
                            {model().tag, model().batteryEventType, 0x3201});
        link->OnDeviceEvent(EventCarrier::Receiver, {model().tag, EVT_DPI_LEVEL, 4});
    });
    poll.join();
    EXPECT_EQ(link->Session().Lock()->battery.batteryLevel, 50);
    EXPECT_EQ(Current().CurrentDpiLevel(), 3);
    EXPECT_TRUE(observer.levels.empty());
    EXPECT_EQ(Links().receiverLinkUp, 0);

    window.Pump();
    EXPECT_EQ(Links().receiverLinkUp, 1);
    EXPECT_EQ(observer.levels, (std::vector<std::int32_t>{100, 50}));
    EXPECT_EQ(observer.dpiLevels, std::vector<std::int32_t>{3});
    EXPECT_EQ(StateChanges(), 1u);
}

// The countdown's end sends its two packets from the device thread and saves.
TEST_F(LinkStates, CountdownEndGoesThroughTheDeviceThread) {
    StartQuiet(2, true);
    mouse->ClearLog();
    saves = 0;
    link->OnPageMessage(PageMessage(page_message::WM_OLED_COUNTDOWN_END), 0, 0);
    window.RunFor(1000);
    EXPECT_EQ(mouse->TakenReports().size(), 2u);
    EXPECT_EQ(mouse->TakenReports().at(1).at(0), CMD_COUNTDOWN_END);
    EXPECT_EQ(saves, 1);
}

} // namespace
} // namespace velqor::test
