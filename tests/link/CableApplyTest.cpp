#include "CableLinkFixture.h"
#include "emulator/FullApply.h"
#include "link/DeviceRequest.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/MacroPages.h"
#include "model/FunctionCodes.h"
#include "model/ProfileRecords.h"
#include "model/WindowMessages.h"

namespace velqor::test {
namespace {

// A profile with a three-step macro on button 0 and, on the OLED models, a few lit pixels.
ProfileRecord ProfileWithMacro(int number) {
    ProfileRecord record = DefaultRecord(number);
    record.Visit([](auto& p) {
        auto& key = p.keys[0];
        key.functionCode = FN_MACRO;
        key.actionCount = 3;
        for (int k = 0; k < 3; ++k) {
            key.actions[k].code = static_cast<std::uint8_t>(0x04 + k);
            key.actions[k].kind = static_cast<std::uint8_t>(k % 2);
            key.actions[k].delay = static_cast<std::uint16_t>(100 * (k + 1));
        }
    });
    const auto light = [](auto* p) {
        if (p != nullptr) {
            for (std::size_t k = 0; k < kOledPixelCount; k += 7) {
                p->oledPixels[k] = 1;
            }
        }
    };
    light(record.As<OledProfile>());
    light(record.As<XyProfile>());
    return record;
}

// The reports of a whole apply on the cable, in the order each model writes its sections.
Reports FullApplyReports(const ModelDescriptor& model, const ProfileRecord& record) {
    Reports reports;
    for (const auto& report : emulator::FullApplyReports(model, record, LINK_WIRED)) {
        reports.push_back(HexOf(report.bytes));
    }
    return reports;
}

Reports Taken(const emulator::EmulatedCableMouse& mouse) {
    Reports reports;
    for (const auto& bytes : mouse.TakenReports()) {
        reports.push_back(HexOf(bytes));
    }
    return reports;
}

class CableApply : public CableLinkFixture, public testing::TestWithParam<int> {};

// The mouse on the cable gets the whole profile, each report 300 ms after the one before
// (OLED image reports 100 ms), with progress up to the announced count; then one save.
TEST_P(CableApply, FullApplySendsEverySectionInOrderAndPace) {
    const int number = GetParam();
    const ProfileRecord profile = ProfileWithMacro(number);
    Start(number, true, &profile);
    if (model().firstApplyTrigger == FirstApplyTrigger::FirstBatteryReport) {
        SendEvent(model().batteryEventType, 0x6402); // full, 100 %
    }
    window.RunFor(30000);

    const std::vector<emulator::MouseReport> log = mouse->FeatureReports();
    ASSERT_EQ(Taken(*mouse), FullApplyReports(model(), profile));
    for (std::size_t i = 1; i < log.size(); ++i) {
        const int pause = log[i - 1].bytes[0] == CMD_OLED_IMAGE ? 100 : 300;
        EXPECT_EQ(log[i].timeMs - log[i - 1].timeMs, pause) << "report " << i;
    }

    const auto begin = window.MessagesOf(WM_APPLY_BEGIN);
    const auto progress = window.MessagesOf(WM_APPLY_PROGRESS);
    ASSERT_EQ(begin.size(), 1u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().wParam, begin[0].wParam);
    EXPECT_LE(begin[0].timeMs, log.front().timeMs);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(LastWritten(), Current());
    EXPECT_EQ(Flags(), (ApplyFlags{false, true}));
}

// After a whole apply, an apply with nothing changed sends nothing and writes no file; one DPI
// edit sends exactly its packets, by request and by change detection.
TEST_P(CableApply, LaterAppliesSendOnlyWhatChanged) {
    const int number = GetParam();
    Start(number, true);
    if (model().firstApplyTrigger == FirstApplyTrigger::FirstBatteryReport) {
        SendEvent(model().batteryEventType, 0x6402);
    }
    window.RunFor(30000);
    mouse->ClearLog();
    window.ClearMessages();
    saves = 0;

    link->PostRequest(REQ_APPLY);
    window.RunFor(2000);
    EXPECT_TRUE(mouse->FeatureReports().empty());
    EXPECT_TRUE(window.MessagesOf(WM_APPLY_BEGIN).empty());
    EXPECT_EQ(saves, 0);

    const auto editDpi = [&](std::int32_t value) {
        const auto s = link->Session().Lock();
        s->Current()->Visit([&](auto& p) { p.dpiLevels[1] = value; });
    };
    editDpi(40);
    link->PostRequest(REQ_DPI);
    window.RunFor(2000);
    const ProfileRecord edited = Current();
    Reports expected{Report(BuildDpiPacket(model(), edited))};
    if (model().hasXyDpi) {
        expected.push_back(Report(BuildLightingPacket(model(), edited)));
    }
    EXPECT_EQ(Taken(*mouse), expected);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(LastWritten(), edited);

    mouse->ClearLog();
    editDpi(44);
    link->PostRequest(REQ_APPLY);
    window.RunFor(3000);
    Reports detected{Report(BuildApplyMarkPacket()), Report(BuildDpiPacket(model(), Current()))};
    if (model().hasXyDpi) { // model 11's lighting packet carries the DPI levels too
        detected.push_back(Report(BuildLightingPacket(model(), Current())));
    }
    if (model().hasOledPage) {
        detected.push_back(Report(BuildApplyMarkPacket()));
    }
    EXPECT_EQ(Taken(*mouse), detected);
}

INSTANTIATE_TEST_SUITE_P(Models, CableApply, testing::Values(2, 9, 11));

class FirstApply : public CableLinkFixture, public testing::TestWithParam<int> {};

// Models 1, 3-10 apply when the first link comes up, at start-up or when the cable arrives
// (1000 ms after the plug message); models 2 and 11 on their first battery report only.
TEST_P(FirstApply, FirstLinkOrFirstBatteryReportWritesTheWholeProfile) {
    const int number = GetParam();
    const bool onBattery = Model(number).firstApplyTrigger == FirstApplyTrigger::FirstBatteryReport;
    Start(number, true);
    window.RunFor(5000);
    if (onBattery) {
        EXPECT_TRUE(mouse->FeatureReports().empty());
        SendEvent(Model(number).batteryEventType, 0x5002);
        window.RunFor(30000);
        // A second report posts no second apply.
        mouse->ClearLog();
        SendEvent(Model(number).batteryEventType, 0x5002);
        window.RunFor(5000);
        EXPECT_TRUE(mouse->FeatureReports().empty());
    } else {
        EXPECT_EQ(Taken(*mouse), FullApplyReports(model(), DefaultRecord(number)));
    }
    EXPECT_EQ(window.MessagesOf(WM_APPLY_BEGIN).size(), 1u);
    EXPECT_TRUE(Flags().appliedOnce);
}

TEST_P(FirstApply, CableArrivalWritesTheWholeProfileAfterItsWait) {
    const int number = GetParam();
    Start(number, false);
    window.RunFor(2000);
    EXPECT_TRUE(mouse->FeatureReports().empty());

    const std::int64_t plugged = clock.Now();
    Plug();
    EXPECT_TRUE(window.TimerArmed(model().TimerId(TIMER_CABLE_ARRIVAL)));
    window.RunFor(30000);
    const auto log = mouse->FeatureReports();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().timeMs, plugged + kCableArrivalWaitMs);
    EXPECT_EQ(Taken(*mouse), FullApplyReports(model(), DefaultRecord(number)));
    EXPECT_TRUE(observer.wiredShown);
}

INSTANTIATE_TEST_SUITE_P(Models, FirstApply, testing::Range(1, kModelCount + 1));

class CableFaults : public CableLinkFixture, public testing::Test {};

// A refused report is tried five times, 300 ms apart; a packet that never got through leaves
// the apply undone: "pro.data" is saved, but the next apply writes everything again.
TEST_F(CableFaults, FailedSendIsNotRecordedAsWritten) {
    Start(9, false);
    mouse->FailFeatureReports(5);
    Plug();
    window.RunFor(30000);
    const auto log = mouse->FeatureReports();
    ASSERT_GE(log.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(log[i].taken);
        EXPECT_EQ(HexOf(log[i].bytes), Report(BuildApplyMarkPacket()));
    }
    EXPECT_EQ(log[4].timeMs - log[0].timeMs, 4 * 300);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Flags(), (ApplyFlags{true, false}));

    mouse->ClearLog();
    link->PostRequest(REQ_APPLY);
    window.RunFor(30000);
    EXPECT_EQ(Taken(*mouse), FullApplyReports(model(), DefaultRecord(9)));
    EXPECT_EQ(Flags(), (ApplyFlags{false, true}));
}

// The mouse goes away in the middle of an apply: the link goes down, nothing stored is lost,
// and the next arrival writes the whole profile again.
TEST_F(CableFaults, UnplugDuringApply) {
    const ProfileRecord profile = ProfileWithMacro(9);
    Start(9, true, &profile);
    mouse->UnplugAtFeatureReport(2);
    window.RunFor(30000);
    EXPECT_FALSE(link->Session().Links().WiredUp());
    EXPECT_EQ(link->Session().Links().anyLinkUp, 0);
    EXPECT_FALSE(window.MessagesOf(WM_DEVICE_STATE_CHANGED).empty());
    EXPECT_EQ(Current(), profile);
    EXPECT_EQ(Flags(), (ApplyFlags{true, false}));
    EXPECT_GE(saves, 1);

    mouse->ClearLog();
    Plug();
    window.RunFor(30000);
    EXPECT_EQ(Taken(*mouse), FullApplyReports(model(), profile));
    EXPECT_EQ(Flags(), (ApplyFlags{false, true}));
}

// Requests made while no link is up send nothing but still save the profile.
TEST_F(CableFaults, DroppedRequestStillSaves) {
    Start(9, false);
    link->PostRequest(REQ_DPI);
    window.RunFor(1000);
    EXPECT_TRUE(mouse->FeatureReports().empty());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Flags(), (ApplyFlags{true, false}));
}

// Shut-down waits for the running request, then ends the thread and closes the driver.
TEST_F(CableFaults, ShutdownLetsTheRunningRequestFinish) {
    Start(9, true);
    window.RunFor(700); // the apply is under way
    ASSERT_FALSE(mouse->FeatureReports().empty());
    ShutDown();
    EXPECT_EQ(Taken(*mouse), FullApplyReports(model(), DefaultRecord(9)));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(backend->OpenDevices(mouse->ControlPath()), 0);
}

} // namespace
} // namespace velqor::test

namespace velqor::test {
namespace {

// Picture edits post no request; other requests and events leave the picture out of the
// last-written copy, so the next apply still sends it.
TEST_F(CableFaults, PictureReachesTheMouseOnlyThroughItsUpload) {
    Start(2, true);
    SendEvent(Model(2).batteryEventType, 0x6402);
    window.RunFor(30000);
    {
        const auto s = link->Session().Lock();
        s->Current()->As<OledProfile>()->oledPixels[0] = 1;
    }
    link->PostRequest(REQ_DPI);
    window.RunFor(2000);
    SendEvent(EVT_DPI_LEVEL, 2);
    EXPECT_EQ(LastWritten().As<OledProfile>()->oledPixels[0], 0);

    mouse->ClearLog();
    link->PostRequest(REQ_APPLY);
    window.RunFor(10000);
    const auto pages = BuildOledImagePages(Current());
    Reports expected{Report(BuildApplyMarkPacket())};
    for (const auto& page : *pages) {
        for (const auto& report : page) {
            expected.push_back(Report(report));
        }
    }
    expected.push_back(Report(BuildApplyMarkPacket()));
    EXPECT_EQ(Taken(*mouse), expected);
    EXPECT_EQ(LastWritten(), Current());
}

} // namespace
} // namespace velqor::test
