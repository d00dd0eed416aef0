#include "link/DeviceLink.h"
#include "macros/MacroPageFixture.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileStorage.h"
#include "model/Text.h"
#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"

#include <QDir>
#include <string>
#include <vector>

namespace velqor::test {
namespace {

// A device page built when it is first needed shows what a page built at start shows.
class PageBuildTest : public MacroPageTest, public testing::WithParamInterface<int> {
protected:
    PageBuildTest() { connected = false; }

    // A fresh data folder whose profile has button 4 bound to the macro "FPS/Heal".
    void StoreBoundMacro() {
        QDir(data.path()).removeRecursively();
        QDir().mkpath(data.path());
        StoreDirectory(u"FPS", {{u"Heal", {Key(0x04, ACTION_PRESS, 5)}}});
        ProfileList profiles;
        ProfileFileHeader header(Descriptor());
        CreateDefaultProfile(Descriptor(), profiles, u"Profile").Visit([](auto& p) {
            p.keys[3].functionCode = FN_MACRO;
            SetText(p.keys[3].macroDirectory, u"FPS");
            SetText(p.keys[3].macroName, u"Heal");
        });
        ASSERT_TRUE(SaveProfileData(Descriptor(), DataFolder(), profiles, header));
    }
    void Event(std::uint8_t type, std::uint16_t value) {
        window->Page(model).Link()->OnDeviceEvent(EventCarrier::Cable,
                                                  {Descriptor().tag, type, value});
    }
    // Every control of the page as one line: what a user sees of it.
    std::vector<std::string> Shown() {
        dui::driver::Layout(Manager());
        std::vector<std::string> lines;
        Find(Name("page"))->VisitTree([&](dui::CControlUI* control) {
            QString line =
                control->GetClass() + u' ' + control->GetName() +
                QStringLiteral(" visible=%1 enabled=%2 [%3] [%4] tip=[%5]")
                    .arg(control->IsOwnVisible())
                    .arg(control->IsEnabled())
                    .arg(control->GetText(), control->GetBkImage(), control->GetToolTip());
            if (auto* option = dynamic_cast<dui::COptionUI*>(control))
                line += QStringLiteral(" selected=%1").arg(option->IsSelected());
            if (auto* progress = dynamic_cast<dui::CProgressUI*>(control))
                line += QStringLiteral(" value=%1").arg(progress->GetValue());
            lines.push_back(line.toStdString());
        });
        return lines;
    }
    // The mouse comes up behind the receiver and reports a low battery, charging and a DPI
    // level in one turn of the UI thread, after a language switch; then its page is opened and
    // the bound macro renamed.
    std::vector<std::string> Run(bool builtAtStart) {
        StoreBoundMacro();
        Open();
        PageHost& page = window->Page(model);
        if (builtAtStart)
            page.Build();
        window->SwitchLanguage(5);
        page.Link()->SetReceiverLinkState(1);
        // The status is the low byte, or its low nibble under model 2's newer-switches nibble.
        const std::uint8_t battery = Descriptor().batteryEventType;
        const std::uint16_t status = Descriptor().hasOledPage ? 0x10 : 0;
        Event(battery, 15 << 8 | status | 1);
        Event(battery, 15 << 8 | status | 3);
        Event(EVT_DPI_LEVEL, 3);
        EXPECT_EQ(page.Built(), builtAtStart);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.Built()) << "the mouse's appearance builds its page";
        FinishRequests();

        EXPECT_TRUE(Click(QStringLiteral("btn_device_%1").arg(model)));
        EXPECT_TRUE(Click(Name("option_macro")));
        OpenMacro(0, 0);
        RunSteps(EnterName("Cure"));
        Menu("macro_rename");
        FinishRequests();
        EXPECT_EQ(
            Page().ProfileCopy(0)->Visit([](const auto& p) { return p.keys[3].functionCode; }),
            Descriptor().defaults.keyFunctions[3])
            << "the renamed macro's button takes its default";
        EXPECT_EQ(Control("label_ver_power_1")->GetText(), "15%");
        EXPECT_TRUE(Control("hor_charging")->IsOwnVisible());
        EXPECT_TRUE(Control("wireless")->IsOwnVisible());
        EXPECT_EQ(Control("btn_profile")->GetText(), Text("profiles_text"));
        EXPECT_NE(Text("profiles_text"), "Profiles") << "the German texts";
        auto* level = Get<dui::COptionUI>(Name("option_dpi_3"));
        EXPECT_TRUE(level && level->IsSelected());
        std::vector<std::string> shown = Shown();
        CloseWindow();
        return shown;
    }
};

TEST_P(PageBuildTest, APageBuiltLateShowsWhatAPageBuiltAtStartShows) {
    model = GetParam();
    const std::vector<std::string> atStart = Run(true);
    const std::vector<std::string> late = Run(false);
    ASSERT_EQ(late.size(), atStart.size());
    int differences = 0;
    for (std::size_t i = 0; i < late.size() && differences < 5; ++i) {
        if (late[i] != atStart[i]) {
            ++differences;
            ADD_FAILURE() << "built late:     " << late[i] << "\nbuilt at start: " << atStart[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PageBuildTest, testing::Values(2, 9, 11));

// The countdown of an OLED model runs on its page, which is built for it at start.
TEST_F(PageTest, ACountdownInTheCurrentProfileBuildsItsPageAtStart) {
    connected = false;
    ProfileList profiles;
    ProfileFileHeader header(Model(11));
    CreateDefaultProfile(Model(11), profiles, u"Profile").Visit([](auto& p) {
        if constexpr (requires { p.countdownOn; }) {
            p.countdownOn = 1;
            p.countdownMinutes = 1;
        }
    });
    ASSERT_TRUE(SaveProfileData(Model(11), data.path().toStdString(), profiles, header));
    Open();
    EXPECT_TRUE(window->Page(11).Built());
    EXPECT_FALSE(window->Page(2).Built());
    const auto countingDown = [&] {
        return window->Page(11).ProfileCopy(0)->Visit([](const auto& p) -> int {
            if constexpr (requires { p.countdownOn; })
                return p.countdownOn;
            return -1;
        });
    };
    EXPECT_EQ(countingDown(), 1);
    for (int s = 0; s <= 61; ++s)
        Advance(1000);
    EXPECT_EQ(countingDown(), 0) << "the countdown ended";
}

TEST_F(PageTest, PagesAreBuiltWhenFirstNeeded) {
    connected = false;
    Open();
    for (int n = 1; n <= kModelCount; ++n) {
        EXPECT_FALSE(window->Page(n).Built()) << n;
        EXPECT_EQ(Find(QStringLiteral("ms_%1_tab").arg(n)), nullptr) << n;
    }
    // Opened: its tab of the device list is selected.
    Get<dui::CTabLayoutUI>(QStringLiteral("device_tab_switch"))->SelectItem(3 + 1);
    EXPECT_TRUE(window->Page(3).Built());
    EXPECT_NE(Find(QStringLiteral("ms_3_tab")), nullptr);
    // A mouse that appears on the cable while the hub runs.
    PlugMouse(7);
    FinishRequests();
    EXPECT_TRUE(window->Page(7).Built());
    EXPECT_TRUE(Find(QStringLiteral("ver_device_7"))->IsOwnVisible());
    EXPECT_FALSE(window->Page(8).Built());
}

} // namespace
} // namespace velqor::test
