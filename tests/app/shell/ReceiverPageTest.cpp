#include "ShellFixture.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/EmulatedReceiver.h"
#include "emulator/FakeHidBackend.h"
#include "model/ModelTable.h"
#include "platform/dui/Container.h"

#include <QString>
#include <memory>
#include <tuple>

namespace velqor::test {
namespace {

constexpr int kNoDeviceTab = 0;
constexpr int kDeviceListTab = 1;
constexpr int kWatchdogMs = 6000;

enum class Ending { ReportsStop, ReceiverRemoved };

// A mouse behind a receiver that is plugged in while the hub runs.
class ReceiverPage : public ShellTest,
                     public testing::WithParamInterface<std::tuple<int, LinkKind, Ending>> {
protected:
    // Before the window goes: the mice leave and the device threads finish what they run.
    ~ReceiverPage() override {
        other.reset();
        mouse.reset();
        Advance(3000);
    }

    int Tab() { return Get<dui::CTabLayoutUI>("device_tab_switch")->GetCurSel(); }

    std::shared_ptr<emulator::FakeHidBackend> backend =
        std::make_shared<emulator::FakeHidBackend>();
    emulator::ScopedBackend scopedBackend{backend};
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse;
    std::unique_ptr<emulator::EmulatedReceiver> other;
};

// The device page stays open for a minute of the mouse's reports, through the monitor restarts
// after its own arrival and another receiver's, and goes back to the list only when the mouse is
// gone.
TEST_P(ReceiverPage, StaysOpenWhileTheMouseReports) {
    const auto [number, link, ending] = GetParam();
    Open();
    mouse = std::make_unique<emulator::EmulatedLinkMouse>(backend, nullptr, *ModelByNumber(number),
                                                          link);
    mouse->Plug();
    const QString entry = QStringLiteral("ver_device_%1").arg(number);
    for (int ms = 0; !Find(entry)->IsVisible(); ms += 100) {
        ASSERT_LT(ms, 10000) << "the mouse never showed";
        Advance(100);
    }
    EXPECT_EQ(Tab(), kDeviceListTab);
    dui::driver::Layout(Manager());
    ASSERT_TRUE(dui::driver::Click(Manager(), QStringLiteral("btn_device_%1").arg(number)));
    const int pageTab = number + 1;
    ASSERT_EQ(Tab(), pageTab);

    for (int ms = 0; ms < 60000; ms += 100) {
        if (ms == 30000) {
            other = std::make_unique<emulator::EmulatedReceiver>(backend, link, *ModelByNumber(4),
                                                                 "3-2");
            other->Plug();
        }
        Advance(100);
        ASSERT_EQ(Tab(), pageTab) << "left the page after " << ms << " ms";
    }

    if (ending == Ending::ReportsStop) {
        // The last report came at most one report period ago.
        mouse->StopReports();
        Advance(kWatchdogMs - emulator::kBatteryReportPeriodMs - 200);
        EXPECT_EQ(Tab(), pageTab) << "within the watchdog's time";
        Advance(emulator::kBatteryReportPeriodMs + 400);
    } else {
        mouse->Unplug();
        Advance(100);
    }
    EXPECT_EQ(Tab(), kNoDeviceTab);
    EXPECT_FALSE(Find(entry)->IsOwnVisible());
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, LinkKind, Ending>>& info) {
    constexpr const char* kLinks[] = {"", "Receiver", "Receiver4k", "Receiver4kHandshake"};
    const auto [number, link, ending] = info.param;
    return "Model" + std::to_string(number) + kLinks[link] +
           (ending == Ending::ReportsStop ? "ReportsStop" : "ReceiverRemoved");
}

INSTANTIATE_TEST_SUITE_P(
    EachReceiver, ReceiverPage,
    testing::Combine(testing::Values(9, 11),
                     testing::Values(LINK_RECEIVER, LINK_4K, LINK_4K_HANDSHAKE),
                     testing::Values(Ending::ReportsStop, Ending::ReceiverRemoved)),
    CaseName);

} // namespace
} // namespace velqor::test
