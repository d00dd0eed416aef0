#include "emulator/EmulatedCableMouse.h"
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

// The shell with its mouse on the emulated cable.
class MacroEndToEndTest : public MacroPageTest, public testing::WithParamInterface<int> {
protected:
    // Moves virtual time on until the device thread has sent what it was asked to.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Advance(300);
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

    // A new folder's first macro, recorded through the hooks and saved.
    ASSERT_TRUE(Click(Name("btn_add_macro_dir")));
    ASSERT_TRUE(Click(Name("check_record")));
    NativeKey(Qt::Key_W, true);
    Advance(80);
    NativeKey(Qt::Key_W, false);
    Advance(20);
    NativeKey(Qt::Key_Space, true);
    Advance(30);
    NativeKey(Qt::Key_Space, false);
    ASSERT_TRUE(Click(Name("check_record")));
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    ASSERT_EQ(Library()[1]->ActionCount(), 4);

    // Bound to slot 2 on the button page.
    ASSERT_TRUE(Click(Name("option_keys")));
    ASSERT_TRUE(Click(Name("option_key_2")));
    ASSERT_TRUE(Click(Name("option_key_function_5")));
    ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_select_macro"), 0));
    auto* rows = Get<dui::CListUI>(Name("list_select_macro"));
    ASSERT_EQ(rows->GetCount(), 1);
    rows->GetItemAt(0)->SetName(QStringLiteral("bound_row"));
    ASSERT_TRUE(Click(QStringLiteral("bound_row")));
    Settle();

    const auto current = Page().ProfileCopy(Page().CurrentIndex());
    ASSERT_EQ(current->Visit([](const auto& p) { return p.keys[1].functionCode; }), FN_MACRO);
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

INSTANTIATE_TEST_SUITE_P(Models, MacroEndToEndTest, testing::Values(9, 11));

} // namespace
} // namespace velqor::test
