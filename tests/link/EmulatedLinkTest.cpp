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

// The emulated hub's mouse on one link, with the page, the receiver monitors and the device
// notifications of the main window.
class EmulatedLinks : public ReceiverLinkFixture, public testing::TestWithParam<LinkKind> {
protected:
    std::shared_ptr<emulator::FakeGattPlatform> platform =
        std::make_shared<emulator::FakeGattPlatform>();
    std::unique_ptr<PageGattLink> gatt;
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse; // first to go: its reports stop
};

// The page finds the mouse and its link comes up; the mouse's battery reports reach the page
// and keep the link up well past the receivers' 6000 ms watchdog while the first apply goes
// through.
TEST_P(EmulatedLinks, LinkComesUpAndStays) {
    const LinkKind link = GetParam();
    AddPage(9);
    gatt = std::make_unique<PageGattLink>(Page(9), *platform);
    mouse = std::make_unique<emulator::EmulatedLinkMouse>(backend, platform, Model(9), link);
    mouse->Plug();

    window.RunFor(2500);
    for (int second = 0; second < 30; ++second) {
        ASSERT_TRUE(LinkUp(Links(9), link)) << "after " << 2500 + 1000 * second << " ms";
        window.RunFor(1000);
    }
    EXPECT_TRUE(Applied(9));
    if (link != LINK_WIRED) {
        EXPECT_EQ(Page(9).Session().Lock()->battery.batteryLevel,
                  emulator::kReportedBatteryPercent);
    }

    mouse->Unplug();
    window.RunFor(100);
    EXPECT_FALSE(Links(9).AnyUp());
}

std::string LinkName(const testing::TestParamInfo<LinkKind>& info) {
    constexpr const char* kNames[] = {"Cable", "Receiver", "Receiver4k", "Receiver4kHandshake",
                                      "Ble"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachLink, EmulatedLinks,
                         testing::Values(LINK_WIRED, LINK_RECEIVER, LINK_4K, LINK_4K_HANDSHAKE,
                                         LINK_BLE),
                         LinkName);

} // namespace
} // namespace velqor::test
