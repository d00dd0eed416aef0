#include "CableLinkFixture.h"
#include "link/DeviceRequest.h"
#include "link/events/DeviceEvent.h"
#include "model/WindowMessages.h"

namespace velqor::test {
namespace {

class CableEvents : public CableLinkFixture, public testing::Test {
protected:
    // Model 9 on the cable, its first apply done.
    void SetUp() override {
        Start(9, true);
        window.RunFor(5000);
        window.ClearMessages();
        saves = 0;
    }
};

// The DPI button selects the level, asks for the popup with its DPI and saves; the mouse has
// the level already, so it becomes part of the last-written copy.
TEST_F(CableEvents, DpiButtonSelectsTheLevelAndRaisesThePopup) {
    SendEvent(EVT_DPI_LEVEL, 3);
    EXPECT_EQ(Current().CurrentDpiLevel(), 2);
    EXPECT_EQ(observer.dpiLevels, std::vector<std::int32_t>{2});
    const auto osd = window.MessagesOf(WM_SHOW_DPI_OSD);
    ASSERT_EQ(osd.size(), 1u);
    EXPECT_EQ(osd[0].wParam, 8u); // model index
    EXPECT_EQ(osd[0].lParam, Current().Visit([](const auto& p) { return p.dpiLevels[2]; }));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(LastWritten(), Current());

    // The mouse has it: nothing goes back to it.
    mouse->ClearLog();
    link->PostRequest(REQ_APPLY);
    window.RunFor(2000);
    EXPECT_TRUE(mouse->FeatureReports().empty());
}

// Reports of another model, of an unknown kind, too short or out of range change nothing.
TEST_F(CableEvents, ForeignShortAndOutOfRangeReportsAreIgnored) {
    const ProfileRecord before = Current();
    mouse->SendEventWithTag(static_cast<std::uint8_t>(model().tag + 1), EVT_DPI_LEVEL, 2);
    ASSERT_TRUE(window.WaitForMessage(PageMessage(page_message::WM_DRIVER_EVENT)));
    SendEvent(EVT_DPI_LEVEL, 0);
    SendEvent(EVT_DPI_LEVEL, 9);
    SendEvent(EVT_POLLING_RATE, 5); // model 9's group has four rates
    SendEvent(0x90, 1);
    mouse->SendRawReport({3, model().tag, EVT_DPI_LEVEL});
    mouse->SendRawReport({4, model().tag, EVT_DPI_LEVEL, 2, 0});
    SendEvent(EVT_STATUS_80, 0); // a marker: the reports before it were read
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(window.MessagesOf(WM_SHOW_DPI_OSD).empty());
}

// With the cable up a full battery shows 100 %, anything else the charging view; the
// 2.4 GHz link is never raised by a cable report.
TEST_F(CableEvents, BatteryOnTheCable) {
    SendEvent(model().batteryEventType, 0x3202);
    EXPECT_EQ(observer.levels.back(), 100);
    SendEvent(model().batteryEventType, 0x3203);
    EXPECT_EQ(observer.chargingShown, 2); // the start-up view and this report
    EXPECT_TRUE(window.TimerArmed(model().TimerId(page_timer::TIMER_CHARGING_ANIMATION)));
    EXPECT_EQ(link->Session().Links().receiverLinkUp, 0);
    EXPECT_EQ(saves, 0);
}

// A plug message with another value changes nothing; a second arrival while the cable is up
// changes nothing either.
TEST_F(CableEvents, OddPlugMessagesChangeNothing) {
    link->OnPageMessage(PageMessage(page_message::WM_DRIVER_PLUG), 2, 0);
    link->OnPageMessage(PageMessage(page_message::WM_DRIVER_PLUG), 1, 0);
    window.RunFor(3000);
    EXPECT_TRUE(link->Session().Links().WiredUp());
    EXPECT_TRUE(window.Messages().empty());
}

// Driver events that come while the cable arrival waits are handled after it, in order.
TEST(CableArrival, EventsWaitBehindTheArrival) {
    CableLinkFixture f;
    f.Start(9, false);
    f.Plug();
    const win::WPARAM word = (win::WPARAM{EVT_DPI_LEVEL} << 8) | f.model().tag;
    f.link->OnPageMessage(f.PageMessage(page_message::WM_DRIVER_EVENT), word, 4);
    EXPECT_NE(f.Current().CurrentDpiLevel(), 3);
    f.window.RunFor(kCableArrivalWaitMs);
    EXPECT_TRUE(f.link->Session().Links().WiredUp());
    EXPECT_EQ(f.Current().CurrentDpiLevel(), 3);
}

} // namespace
} // namespace velqor::test
