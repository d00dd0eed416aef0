#include "ReceiverLinkFixture.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeGattPlatform.h"
#include "link/ble/PageGattLink.h"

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
class EmulatedLinks : public ReceiverLinkFixture,
                      public testing::TestWithParam<std::tuple<int, LinkKind>> {
protected:
    std::shared_ptr<emulator::FakeGattPlatform> platform =
        std::make_shared<emulator::FakeGattPlatform>();
    std::unique_ptr<PageGattLink> gatt;
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse; // first to go: its reports stop
};

// The page finds the mouse and its link comes up; the mouse's battery reports reach the page
// (model 11 takes its first apply from the first of them) and keep the link up well past the
// receivers' 6000 ms watchdog while the first apply goes through.
TEST_P(EmulatedLinks, LinkComesUpAndStays) {
    const auto [number, link] = GetParam();
    // Plugged in before the hub starts, as the emulated hub has it; then the page's start and
    // load, and the main window's start of the monitors.
    mouse = std::make_unique<emulator::EmulatedLinkMouse>(backend, platform, Model(number), link);
    mouse->Plug();
    AddPage(number);
    gatt = std::make_unique<PageGattLink>(Page(number), *platform);
    Page(number).SetBleLinkState(Links(number).bleLinkUp);
    monitors.StartAll();
    if (link == LINK_WIRED) {
        // The cable driver reads the mouse's reports in real time.
        ASSERT_TRUE(window.WaitForMessage(Model(number).MessageId(page_message::WM_DRIVER_EVENT)));
    }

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

} // namespace
} // namespace velqor::test
