#include "ReceiverLinkFixture.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeGattPlatform.h"
#include "link/DeviceRequest.h"
#include "link/ble/PageGattLink.h"
#include "link/protocol/DevicePackets.h"
#include "model/ProfileDefaults.h"
#include "model/WindowMessages.h"

#include <mutex>
#include <optional>

namespace velqor::test {
namespace {

bool LinkUp(const LinkState& links, LinkKind link) {
    switch (link) {
    case LINK_WIRED:
        return links.WiredUp();
    case LINK_RECEIVER:
        return links.receiverLinkUp != 0;
    case LINK_4K:
        return links.link4kUp != 0;
    case LINK_4K_HANDSHAKE:
        return links.link4kHandshakeUp != 0;
    case LINK_BLE:
        return links.bleLinkUp != 0;
    }
    return false;
}

// The emulated hub's mouse of a model on one link, with the page, the receiver monitors and the
// device notifications of the main window.
class EmulatedHub : public ReceiverLinkFixture {
protected:
    std::shared_ptr<emulator::FakeGattPlatform> platform =
        std::make_shared<emulator::FakeGattPlatform>();
    std::unique_ptr<PageGattLink> gatt;
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse; // first to go: its reports stop

    // The mouse plugged in before the hub starts, as the emulated hub has it; then the page's
    // start and load, and the main window's start of the monitors.
    void StartHub(int number, LinkKind link, const ProfileRecord* profile = nullptr) {
        mouse =
            std::make_unique<emulator::EmulatedLinkMouse>(backend, platform, Model(number), link);
        mouse->Plug();
        AddPage(number, profile);
        gatt = std::make_unique<PageGattLink>(Page(number), *platform);
        Page(number).SetBleLinkState(Links(number).bleLinkUp);
        monitors.StartAll();
        if (link == LINK_WIRED) {
            // The cable driver reads the mouse's reports in real time.
            ASSERT_TRUE(
                window.WaitForMessage(Model(number).MessageId(page_message::WM_DRIVER_EVENT)));
        }
    }
};

class EmulatedLinks : public EmulatedHub,
                      public testing::TestWithParam<std::tuple<int, LinkKind>> {};

// The page finds the mouse and its link comes up; the mouse's battery reports reach the page
// (model 11 takes its first apply from the first of them) and keep the link up well past the
// receivers' 6000 ms watchdog while the first apply goes through.
TEST_P(EmulatedLinks, LinkComesUpAndStays) {
    const auto [number, link] = GetParam();
    StartHub(number, link);

    window.RunFor(2500);
    for (int second = 0; second < 30; ++second) {
        ASSERT_TRUE(LinkUp(Links(number), link)) << "after " << 2500 + 1000 * second << " ms";
        window.RunFor(1000);
    }
    EXPECT_TRUE(Applied(number));
    if (link != LINK_WIRED) {
        EXPECT_EQ(Page(number).Session().Lock()->battery.batteryLevel,
                  emulator::kReportedBatteryPercent);
    }

    mouse->Unplug();
    window.RunFor(100);
    EXPECT_FALSE(Links(number).AnyUp());
}

// What a change made while an apply runs does to the record, and the request that follows it.
struct ChangeDuringApply {
    const char* name; // of the test case
    void (*change)(SessionState& state, const ModelDescriptor& model);
    std::uint32_t request;
};

void SetDpi(ProfileRecord& record, std::int32_t dpi) {
    record.Visit([dpi](auto& p) { p.dpiLevels[0] = dpi; });
}

const ChangeDuringApply kChangesDuringApply[] = {
    {"ProfileChosen",
     [](SessionState& state, const ModelDescriptor&) {
         state.currentIndex = 1;
         state.apply.fullWrite = true;
     },
     REQ_APPLY},
    {"ProfileReset",
     [](SessionState& state, const ModelDescriptor& model) {
         ResetProfile(*state.Current(), model);
         state.apply.fullWrite = true;
     },
     REQ_APPLY},
    {"DpiRestored",
     [](SessionState& state, const ModelDescriptor&) { SetDpi(*state.Current(), 2400); },
     REQ_APPLY},
    {"DpiEdited",
     [](SessionState& state, const ModelDescriptor&) { SetDpi(*state.Current(), 2400); }, REQ_DPI},
};

// A change made while the first whole apply is under way reaches the mouse with the request that
// follows it: at the end the mouse holds the current profile, section by section, and the
// last-written copy is that profile too.
class ChangesDuringApply : public EmulatedHub,
                           public testing::TestWithParam<std::tuple<int, LinkKind, int>> {};

TEST_P(ChangesDuringApply, ReachTheMouse) {
    const auto [number, link, index] = GetParam();
    const ModelDescriptor& model = Model(number);
    const ChangeDuringApply& change = kChangesDuringApply[index];
    ProfileRecord first = DefaultRecord(number);
    SetDpi(first, 1600);
    first.Visit([](auto& p) { p.lightMode = 1; });
    StartHub(number, link, &first);
    {
        const auto s = Page(number).Session().Lock();
        auto second = std::make_unique<ProfileRecord>(first);
        SetDpi(*second, 800);
        second->Visit([](auto& p) { p.lightMode = 2; });
        s->profiles.push_back(std::move(second));
    }

    // Wait for the first packet of the first apply; the apply is still running.
    for (int ms = 0; window.MessagesOf(WM_APPLY_PROGRESS).empty(); ms += 10) {
        ASSERT_LT(ms, 30000) << "no apply";
        window.RunFor(10);
    }
    const auto begin = window.MessagesOf(WM_APPLY_BEGIN);
    ASSERT_EQ(begin.size(), 1u);
    ASSERT_LT(window.MessagesOf(WM_APPLY_PROGRESS).back().wParam, begin.front().wParam);
    change.change(*Page(number).Session().Lock(), model);
    Page(number).PostRequest(change.request);
    window.RunFor(30000);

    const ProfileRecord current = *Page(number).Session().Lock()->Current();
    const PacketContext context{0, link == LINK_BLE};
    std::vector<DevicePacket> expected = {
        BuildDpiPacket(model, current, context), BuildLightingPacket(model, current, context),
        BuildOptionPairPacket(model, current), BuildKeyMapPacket(model, current)};
    if (link != LINK_BLE) {
        expected.push_back(BuildPollingRatePacket(model, current));
    }
    const auto settings = mouse->Settings();
    for (const DevicePacket& packet : expected) {
        const auto held = settings.find(packet.bytes[0]);
        ASSERT_NE(held, settings.end()) << "command " << int{packet.bytes[0]};
        EXPECT_EQ(held->second, Bytes(packet)) << "command " << int{packet.bytes[0]};
    }
    ProfileRecord written = Page(number).Session().Lock()->lastWritten;
    CopyOledPixels(written, current);
    EXPECT_EQ(written, current);
}

// The pause after one ordinary packet of model 9 on each link, in ms.
constexpr std::int64_t kPacketPauseMs[] = {300, 500, 500, 100, 200};

// Exit while the first apply runs with 20 requests queued behind it: the device thread ends once
// the packet in flight has gone, the queued requests are dropped, and "pro.data" holds the last
// edit they would have saved.
TEST_P(EmulatedLinks, ExitDuringAnApplyEndsAfterThePacketInFlight) {
    const auto [number, link] = GetParam();
    StartHub(number, link);
    std::mutex savedMutex;
    std::optional<ProfileRecord> saved;
    std::int64_t savedAtMs = 0;
    Page(number).Session().SetSaveFunction([&](const SessionState& state) {
        std::lock_guard lock(savedMutex);
        saved = *state.Current();
        savedAtMs = clock.Now();
    });
    for (int ms = 0; window.MessagesOf(WM_APPLY_PROGRESS).empty(); ms += 10) {
        ASSERT_LT(ms, 30000) << "no apply";
        window.RunFor(10);
    }
    constexpr int kQueued = 20;
    for (int edit = 1; edit <= kQueued; ++edit) {
        SetDpi(*Page(number).Session().Lock()->Current(), 1000 + 100 * edit);
        Page(number).PostRequest(REQ_DPI);
    }
    window.Pump();

    const std::int64_t start = clock.Now();
    Page(number).RequestStop();
    window.RunFor(kPacketPauseMs[link] + 500);
    emulator::ShutDownOnVirtualTime(Page(number), clock);
    Page(number).Session().SetSaveFunction(nullptr);
    std::lock_guard lock(savedMutex);
    ASSERT_TRUE(saved.has_value());
    saved->Visit([](const auto& p) { EXPECT_EQ(p.dpiLevels[0], 1000 + 100 * kQueued); });
    EXPECT_LT(savedAtMs - start, kPacketPauseMs[link] + 500);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, LinkKind>>& info) {
    constexpr const char* kLinks[] = {"Cable", "Receiver", "Receiver4k", "Receiver4kHandshake",
                                      "Ble"};
    const auto [number, link] = info.param;
    return "Model" + std::to_string(number) + kLinks[link];
}

INSTANTIATE_TEST_SUITE_P(EachLink, EmulatedLinks,
                         testing::Combine(testing::Values(9, 11),
                                          testing::Values(LINK_WIRED, LINK_RECEIVER, LINK_4K,
                                                          LINK_4K_HANDSHAKE, LINK_BLE)),
                         CaseName);

std::string ChangeCaseName(const testing::TestParamInfo<std::tuple<int, LinkKind, int>>& info) {
    const auto [number, link, index] = info.param;
    return CaseName({{number, link}, info.index}) + kChangesDuringApply[index].name;
}

INSTANTIATE_TEST_SUITE_P(EachLink, ChangesDuringApply,
                         testing::Combine(testing::Values(9, 11),
                                          testing::Values(LINK_WIRED, LINK_RECEIVER, LINK_4K,
                                                          LINK_4K_HANDSHAKE, LINK_BLE),
                                          testing::Range(0, 4)),
                         ChangeCaseName);

} // namespace
} // namespace velqor::test
