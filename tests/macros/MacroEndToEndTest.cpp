#include "emulator/EmulatedCableMouse.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeHidBackend.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/MacroPages.h"
#include "macros/MacroPageFixture.h"
#include "model/FunctionCodes.h"

namespace velqor::test {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

// The shell with its mouse on an emulated link.
class MacroEndToEndTest : public MacroPageTest, public testing::WithParamInterface<int> {
protected:
    // Moves virtual time on until the device thread has sent what it was asked to.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Advance(300);
    }
    // A new folder's first macro, recorded through the hooks, saved and bound to slot 2 on the
    // button page; the current profile afterwards.
    std::unique_ptr<ProfileRecord> RecordAndBindAMacro() {
        EXPECT_TRUE(Click(Name("btn_add_macro_dir")));
        EXPECT_TRUE(Click(Name("check_record")));
        NativeKey(Qt::Key_W, true);
        Advance(80);
        NativeKey(Qt::Key_W, false);
        Advance(20);
        NativeKey(Qt::Key_Space, true);
        Advance(30);
        NativeKey(Qt::Key_Space, false);
        EXPECT_TRUE(Click(Name("check_record")));
        EXPECT_TRUE(Click(Name("btn_save_macro")));
        EXPECT_EQ(Library()[1]->ActionCount(), 4);

        EXPECT_TRUE(Click(Name("option_keys")));
        EXPECT_TRUE(Click(Name("option_key_2")));
        EXPECT_TRUE(Click(Name("option_key_function_5")));
        EXPECT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_select_macro"), 0));
        auto* rows = Get<dui::CListUI>(Name("list_select_macro"));
        if (!rows || rows->GetCount() != 1) {
            ADD_FAILURE() << "no row of the new macro";
            return nullptr;
        }
        rows->GetItemAt(0)->SetName(QStringLiteral("bound_row"));
        EXPECT_TRUE(Click(QStringLiteral("bound_row")));
        Settle();
        auto current = Page().ProfileCopy(Page().CurrentIndex());
        EXPECT_EQ(current->Visit([](const auto& p) { return p.keys[1].functionCode; }), FN_MACRO);
        return current;
    }
};

// On the cable: the key map with the slot bound to the macro, and its macro pages.
TEST_P(MacroEndToEndTest, ARecordedMacroBoundToAButtonReachesTheMouse) {
    const int number = GetParam();
    OpenMacroPage(number);
    emulator::EmulatedCableMouse& mouse = PlugMouse(number);
    const ModelDescriptor& descriptor = velqor::Model(number);
    // Models that apply on their first battery report get one.
    if (descriptor.firstApplyTrigger == FirstApplyTrigger::FirstBatteryReport)
        mouse.SendEvent(descriptor.batteryEventType, 0x6402);
    Settle();
    const std::size_t firstApply = mouse.TakenReports().size();
    ASSERT_GT(firstApply, 0u);

    const auto current = RecordAndBindAMacro();
    ASSERT_TRUE(current);
    std::vector<std::string> expected{Hex(BuildKeyMapPacket(descriptor, *current).data())};
    for (const DevicePacket& page : BuildMacroPages(descriptor, *current, 1)) {
        expected.push_back(Hex(MacroPageReport(page, 0)));
        expected.push_back(Hex(MacroPageReport(page, 1)));
    }
    std::vector<std::string> taken;
    const auto reports = mouse.TakenReports();
    for (std::size_t i = firstApply; i < reports.size(); ++i)
        taken.push_back(Hex(reports[i]));
    for (const std::string& report : expected)
        EXPECT_NE(std::find(taken.begin(), taken.end(), report), taken.end()) << report;
}

// Behind the 2.4 GHz receiver, plugged in while the hub runs: the key map and the macro pages.
TEST_P(MacroEndToEndTest, BehindTheReceiverARecordedMacroReachesTheMouseToo) {
    const int number = GetParam();
    model = number;
    Open();
    emulator::EmulatedLinkMouse mouse(hid, nullptr, velqor::Model(number), LINK_RECEIVER);
    mouse.Plug();
    const QString entry = QStringLiteral("ver_device_%1").arg(number);
    for (int ms = 0; !Find(entry)->IsVisible(); ms += 100) {
        ASSERT_LT(ms, 10000) << "the mouse never showed";
        Advance(100);
    }
    ASSERT_TRUE(Click(QStringLiteral("btn_device_%1").arg(number)));
    ASSERT_TRUE(Click(Name("option_macro")));
    Settle();
    const std::size_t firstApply = mouse.Packets().size();
    ASSERT_GT(firstApply, 0u);

    const auto current = RecordAndBindAMacro();
    ASSERT_TRUE(current);
    const ModelDescriptor& descriptor = velqor::Model(number);
    std::vector<std::string> expected{Hex(BuildKeyMapPacket(descriptor, *current).data())};
    // The receiver takes each macro page in three reports.
    for (const DevicePacket& page : BuildMacroPages(descriptor, *current, 1)) {
        for (int chunk = 0; chunk < 3; ++chunk)
            expected.push_back(Hex(MacroPageReport(page, chunk)));
    }
    std::vector<std::string> taken;
    const auto packets = mouse.Packets();
    for (std::size_t i = firstApply; i < packets.size(); ++i)
        taken.push_back(Hex(packets[i]));
    for (const std::string& packet : expected)
        EXPECT_NE(std::find(taken.begin(), taken.end(), packet), taken.end()) << packet;
    mouse.Unplug();
    Advance(3000);
}

INSTANTIATE_TEST_SUITE_P(Models, MacroEndToEndTest, testing::Values(9, 11));

} // namespace
} // namespace velqor::test
