/*
 * Drives the lighting tab of a mouse profile and checks the profile fields, the shown controls and
 * the REQ_LIGHTING requests against each other. Choosing a mode, committing a colour edit,
 * clicking a preset and restoring are sent at once; slider releases and palette moves change the
 * profile immediately and leave the sending to one shared 500 ms timer. The mode decides which of
 * the brightness, speed and colour sections are visible, so a test that needs a hidden section
 * switches the mode first. Changes coming from the mouse or from code update the view without a
 * request.
 */
#include "settings/LightPage.h"

#include "SubPageFixture.h"
#include "link/events/DeviceEvent.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/Slider.h"

#include <array>
#include <vector>

namespace velqor::test {
namespace {

class LightPageTest : public SubPageTest<LightPageUI> {
protected:
    LightPageUI& OpenLight(int number = 9) {
        LightPageUI& page = OpenSubPage(number, "light");
        // The lighting controls sit on a tab, so it is opened and laid out before a test clicks or
        // reads them.
        EXPECT_TRUE(Click(Name("option_light")));
        dui::driver::Layout(Manager());
        return page;
    }

    // Chooses a light mode in the combo, as the user does.
    void ChooseMode(int mode) {
        ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("light_mode_combo"), mode));
        dui::driver::Layout(Manager());
    }

    template <class F>
    decltype(auto) Fields(F&& f) {
        // Visit calls f with the profile's concrete type, so f must be generic; whatever it
        // returns, such as a copied field, is passed through.
        return subPage->profile->Visit(std::forward<F>(f));
    }
    std::int32_t Mode() {
        return Fields([](auto& p) { return p.lightMode; });
    }
    Colour LightColour() {
        return Fields([](auto& p) { return p.lightColor; });
    }
    // Which of the brightness, speed and colour sections are shown.
    std::array<bool, 3> Sections() {
        return {Control("ver_brightness")->IsVisible(), Control("ver_breathspeed")->IsVisible(),
                Control("ver_color")->IsVisible()};
    }
    QString EditText(const char* edit) { return Control(edit)->GetText(); }
    dui::CSliderUI* Slider(const char* name) {
        return dynamic_cast<dui::CSliderUI*>(Control(name));
    }
    dui::CComboUI* Combo() { return dynamic_cast<dui::CComboUI*>(Control("light_mode_combo")); }
    // Types into a colour edit, emptied first, and presses Enter.
    void Commit(const char* edit, const QString& text) {
        Control(edit)->SetText(QString());
        dui::driver::Type(Manager(), Name(edit), text);
        dui::driver::PressKey(Manager(), Qt::Key_Return);
    }
    // Holds the lightApply timers that have fired so far, not the armed ones.
    std::vector<MainWindowSpy::Logged> LightTimers() {
        return Timers(Descriptor().timers.lightApply);
    }
};

TEST_F(LightPageTest, ShowsTheLightingOfTheProfileAndSendsNothing) {
    OpenLight(9);
    EXPECT_EQ(Combo()->GetCurSel(), 5);
    EXPECT_EQ(Combo()->GetCount(), 12);
    // Mode 5 has only a brightness section, yet the hidden controls are filled from the profile as
    // well.
    EXPECT_EQ(Sections(), (std::array{true, false, false}));
    EXPECT_EQ(Slider("slider_brightness")->GetValue(), 1);
    EXPECT_EQ(Slider("slider_brightness")->GetText(), "1");
    EXPECT_EQ(Slider("slider_breathspeed")->GetValue(), 6);
    EXPECT_EQ(Slider("slider_breathspeed")->GetText(), "6");
    EXPECT_EQ(EditText("r_edit"), "0");
    EXPECT_EQ(EditText("g_edit"), "255");
    EXPECT_EQ(EditText("b_edit"), "0");
    EXPECT_EQ(Control("preview_control")->GetBkColor(), 0xFF00FF00u);
    EXPECT_EQ(Get<dui::CColorPaletteUI>(Name("light_color_pallet"))->GetSelectColor(), 0xFF00FF00u);
    EXPECT_EQ(Control("btn_color_2")->GetBkColor(), 0xFFFF7F00u);
    EXPECT_EQ(Requests(REQ_LIGHTING), 0u);
}

TEST_F(LightPageTest, EachModeShowsItsSectionsAndIsSentAtOnce) {
    using S = std::array<bool, 3>;
    // Indexed by mode: 1 shows brightness and colour, 2 speed and colour, 5 brightness alone, and
    // 0 nothing.
    const std::array<S, 12> expected{
        S{false, false, false}, S{true, false, true},  S{false, true, true},
        S{false, true, false},  S{false, true, false}, S{true, false, false},
        S{false, true, false},  S{false, true, false}, S{false, true, false},
        S{false, true, false},  S{false, true, false}, S{false, true, false}};
    OpenLight(9);
    // The profile starts in mode 5, so 5 comes last and each step picks a mode other than the one
    // shown.
    for (int mode : {2, 0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 5}) {
        const std::size_t before = Requests(REQ_LIGHTING);
        ChooseMode(mode);
        EXPECT_EQ(Mode(), mode);
        EXPECT_EQ(Sections(), expected[static_cast<std::size_t>(mode)]) << mode;
        EXPECT_EQ(Requests(REQ_LIGHTING), before + 1) << mode;
    }
}

TEST_F(LightPageTest, AModeOutsideTheListHidesEverySectionAndSelectsNoItem) {
    OpenLight(9);
    // The combo's 12 items are modes 0 to 11, so 12 is the first value without one; it is set in
    // the profile directly because no item offers it.
    Fields([](auto& p) { p.lightMode = 12; });
    subPage->RefreshFromProfile();
    EXPECT_EQ(Combo()->GetCurSel(), -1);
    EXPECT_EQ(Sections(), (std::array{false, false, false}));
    EXPECT_EQ(Mode(), 12) << "the value is kept";
    EXPECT_EQ(Requests(REQ_LIGHTING), 0u);
}

TEST_F(LightPageTest, TheMouseReportingAModeChangesTheSectionsButNotTheCombo) {
    OpenLight(9);
    // Cable event: the mode in bits 4 to 7 of the value.
    const auto word = static_cast<win::WPARAM>(EVT_LIGHT_MODE << 8 | Descriptor().tag);
    // The word carries the event shifted up by one byte, with the model's tag below it; in the
    // value, 0x20 >> 4 is mode 2.
    Post(Descriptor().MessageId(page_message::WM_DRIVER_EVENT), word, 0x20);
    EXPECT_EQ(Mode(), 2);
    EXPECT_EQ(Sections(), (std::array{false, true, true}));
    EXPECT_EQ(Combo()->GetCurSel(), 5);
    EXPECT_EQ(Requests(REQ_LIGHTING), 0u);
}

TEST_F(LightPageTest, ColourEditsAreClampedWrittenBackAndSentAtOnce) {
    struct Case {
        const char* edit;
        const char* typed;
        Colour stored;
        const char* shown;
    };
    // The cases build on each other from the default green: red goes 255, 0, 0, 12, then green
    // becomes 40 and blue 99, which is 0x0C2863 in the preview at the end.
    const Case cases[] = {
        {"r_edit", "300", {255, 255, 0, 0}, "255"}, {"r_edit", "-7", {0, 255, 0, 0}, "0"},
        {"r_edit", "abc", {0, 255, 0, 0}, "0"},     {"r_edit", "12ab", {12, 255, 0, 0}, "12"},
        {"g_edit", "40", {12, 40, 0, 0}, "40"},     {"b_edit", " 99", {12, 40, 99, 0}, "99"},
    };
    OpenLight(9);
    ChooseMode(1);
    // The fourth byte is given a stray value; the expected colours show that a commit sets it to
    // 0.
    Fields([](auto& p) { p.lightColor.zero = 0x5A; });
    for (const Case& c : cases) {
        // Leaving the edit of the previous case may itself send, so it is done before the count is
        // taken.
        Manager().SetFocus(nullptr);
        const std::size_t before = Requests(REQ_LIGHTING);
        Commit(c.edit, QLatin1String(c.typed));
        const std::string what = std::string(c.edit) + " \"" + c.typed + "\"";
        EXPECT_EQ(LightColour(), c.stored) << what;
        EXPECT_EQ(EditText(c.edit), QLatin1String(c.shown)) << what;
        EXPECT_EQ(Requests(REQ_LIGHTING), before + 1) << what;
    }
    EXPECT_EQ(Control("preview_control")->GetBkColor(), 0xFF0C2863u);
}

TEST_F(LightPageTest, AVeryLongNumberSaturatesAtTheTopComponent) {
    OpenLight(9);
    ChooseMode(2);
    const std::size_t before = Requests(REQ_LIGHTING);
    // Set by code rather than typed, then committed by taking and losing the focus. Only blue
    // changes, to 255.
    Control("b_edit")->SetText(QStringLiteral("99999999999999999999999"));
    Manager().SetFocus(Control("b_edit"));
    Manager().SetFocus(nullptr);
    EXPECT_EQ(LightColour(), (Colour{0, 255, 255, 0}));
    EXPECT_EQ(EditText("b_edit"), "255");
    EXPECT_EQ(Requests(REQ_LIGHTING), before + 1);
}

TEST_F(LightPageTest, PresetsStoreTheirColourAndAreSentAtOnce) {
    struct Case {
        int preset;
        Colour stored;
    };
    const Case cases[] = {{2, {255, 127, 0, 0}},
                          {8, {0, 127, 255, 0}},
                          {12, {255, 0, 127, 0}},
                          {13, {255, 255, 255, 0}}};
    OpenLight(9);
    ChooseMode(1);
    std::size_t sent = Requests(REQ_LIGHTING);
    for (const Case& c : cases) {
        // Set again before every click, since the click before has already put it back to 0.
        Fields([](auto& p) { p.lightColor.zero = 0x77; });
        ASSERT_TRUE(Click(Name("btn_color_%1").arg(c.preset)));
        EXPECT_EQ(LightColour(), c.stored) << c.preset;
        EXPECT_EQ(EditText("r_edit"), QString::number(c.stored.red)) << c.preset;
        EXPECT_EQ(EditText("g_edit"), QString::number(c.stored.green)) << c.preset;
        EXPECT_EQ(EditText("b_edit"), QString::number(c.stored.blue)) << c.preset;
        EXPECT_EQ(Requests(REQ_LIGHTING), ++sent) << c.preset;
    }
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/light_page_9_steady.png")));
}

TEST_F(LightPageTest, SliderStepsAreStoredAtOnceAndSentOnce500MsAfterTheRelease) {
    OpenLight(9);
    dui::CSliderUI* slider = Slider("slider_brightness");
    for (int step = 2; step <= 6; ++step) {
        slider->SetValue(step);
        // This message stands for a step during a drag: the value is stored at once but no timer
        // is armed. The real drag below ends with a release, which does arm it.
        Manager().SendNotify(slider, QLatin1String(dui::DUI_MSGTYPE_VALUECHANGED_MOVE));
        EXPECT_EQ(Fields([](auto& p) { return p.lightBrightness; }), step);
        EXPECT_EQ(slider->GetText(), QString::number(step));
        Advance(100);
    }
    EXPECT_TRUE(LightTimers().empty()) << "drag steps send nothing";
    ASSERT_TRUE(dui::driver::Drag(Manager(), Name("slider_brightness"), 60, 0));
    EXPECT_EQ(Fields([](auto& p) { return p.lightBrightness; }), slider->GetValue());
    EXPECT_EQ(slider->GetText(), QString::number(slider->GetValue()));
    Advance(200);
    // Mode 3 shows the speed section, so its slider can be dragged next. The change is sent by
    // itself, 200 ms into the running timer.
    ChooseMode(3);
    EXPECT_EQ(Requests(REQ_LIGHTING), 1u) << "the mode, at once";
    ASSERT_TRUE(dui::driver::Drag(Manager(), Name("slider_breathspeed"), -60, 0));
    const std::int64_t last = clock.Now();
    EXPECT_EQ(Fields([](auto& p) { return p.lightBreathSpeed; }),
              Slider("slider_breathspeed")->GetValue());
    EXPECT_NE(Slider("slider_breathspeed")->GetValue(), 6);
    // Counted from the speed drag: the timer armed by the brightness drag 200 ms earlier was
    // restarted, otherwise it would have fired during these 499 ms.
    Advance(499);
    EXPECT_TRUE(LightTimers().empty());
    Advance(1);
    const auto fired = LightTimers();
    ASSERT_EQ(fired.size(), 1u) << "both sliders re-arm one timer";
    EXPECT_EQ(fired[0].timeMs, last + 500);
    // The page only starts the timer; the request count stays at the one from the mode.
    EXPECT_EQ(Requests(REQ_LIGHTING), 1u);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.lightApply), 650u);
}

TEST_F(LightPageTest, APresetAfterAPaletteMoveIsSentAtOnceAndTheTimerStillFires) {
    OpenLight(2);
    ChooseMode(1);
    ASSERT_TRUE(dui::driver::Drag(Manager(), Name("light_color_pallet"), -40, 30));
    const std::int64_t moved = clock.Now();
    const auto* palette = Get<dui::CColorPaletteUI>(Name("light_color_pallet"));
    const std::uint32_t chosen = palette->GetSelectColor();
    // The palette gives the colour as 0xAARRGGBB; each cast keeps the low byte of the shifted
    // value, so alpha is dropped.
    EXPECT_EQ(LightColour(), (Colour{static_cast<std::uint8_t>(chosen >> 16),
                                     static_cast<std::uint8_t>(chosen >> 8),
                                     static_cast<std::uint8_t>(chosen), 0}));
    EXPECT_NE(LightColour(), (Colour{0, 255, 0, 0}));
    EXPECT_EQ(EditText("r_edit"), QString::number(LightColour().red));
    const std::size_t before = Requests(REQ_LIGHTING);
    Advance(300);
    ASSERT_TRUE(Click(Name("btn_color_1")));
    EXPECT_EQ(Requests(REQ_LIGHTING), before + 1);
    // 300 + 200 ms reach the due time set by the palette move. Firing exactly then shows that the
    // preset neither restarted nor stopped the timer.
    Advance(200);
    const auto fired = LightTimers();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].timeMs, moved + 500);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.lightApply), 540u);
}

TEST_F(LightPageTest, TheDevicePageSendsTheLightingWhenTheDebounceEnds) {
    OpenLight(9);
    ExpectSavedAfterDebounce(Name("slider_brightness"), 40);
}

TEST_F(LightPageTest, AHiddenLightingPageIgnoresItsControls) {
    OpenPage(2);
    window->Page(9).Build();
    auto* nine = Get<LightPageUI>(QStringLiteral("ms_9_light"));
    ASSERT_NE(nine, nullptr);
    // The spy takes the place of page 9's main window, so anything the hidden page sent or armed
    // would land in its log.
    nine->mainWindow = spy.window;
    auto* preset = Find(QStringLiteral("ms_9_btn_color_1"));
    // Sent as a notification, because a button on a hidden page cannot be reached with the mouse.
    Manager().SendNotify(preset, QLatin1String(dui::DUI_MSGTYPE_CLICK));
    Advance(600);
    EXPECT_EQ(nine->profile->Visit([](auto& p) { return p.lightColor; }), (Colour{0, 255, 0, 0}));
    EXPECT_TRUE(spy.log.empty());
}

TEST_F(LightPageTest, RestoreWritesTheModelsLightingDefaults) {
    struct Expected {
        std::int32_t mode, brightness, reserved;
    };
    // One entry per model in number order, read as byModel[number - 1]; model 4, for one, restores
    // to mode 0 with brightness 1.
    const Expected byModel[] = {{3, 8, 0}, {3, 8, 3}, {5, 1, 0}, {0, 1, 0}, {5, 1, 3}, {5, 1, 3},
                                {5, 1, 3}, {5, 1, 3}, {5, 1, 3}, {3, 1, 3}, {3, 8, 3}};
    const std::array<Colour, 8> table{Colour{255, 0, 0, 0},     Colour{0, 255, 0, 0},
                                      Colour{0, 0, 255, 0},     Colour{255, 0, 255, 0},
                                      Colour{255, 255, 0, 0},   Colour{255, 255, 255, 0},
                                      Colour{255, 255, 255, 0}, Colour{255, 128, 0, 0}};
    for (const ModelDescriptor& m : kModelTable) {
        // Model 11 restores from the device page's own button too, while this tab is shown.
        std::vector<const char*> buttons{"btn_restore_light"};
        if (m.hasRestorePageButton)
            buttons.push_back("btn_restore_page");
        for (const char* button : buttons) {
            // Reopened for each button, so that both start from a fresh page.
            OpenLight(m.number);
            // Mode 2 makes the colour presets visible. Together with the fields below, this moves
            // the profile away from the defaults, so that a restore that skipped one would show.
            ChooseMode(2);
            ASSERT_TRUE(Click(Name("btn_color_4")));
            Fields([](auto& p) {
                p.lightBrightness = 4;
                p.lightBreathSpeed = 2;
                p.lightReserved = 9;
                p.lightReservedFlag = 0;
                p.colorTable[3] = Colour{1, 2, 3, 0};
            });
            const std::size_t before = Requests(REQ_LIGHTING);
            ASSERT_TRUE(Click(Name(button))) << m.number << " " << button;
            const Expected& e = byModel[m.number - 1];
            Fields([&](auto& p) {
                EXPECT_EQ(p.lightMode, e.mode) << m.number;
                EXPECT_EQ(p.lightBrightness, e.brightness) << m.number;
                EXPECT_EQ(p.lightBreathSpeed, 6) << m.number;
                EXPECT_EQ(p.lightReserved, e.reserved) << m.number;
                EXPECT_EQ(p.lightReservedFlag, 1) << m.number;
                EXPECT_EQ(p.lightColor, (Colour{0, 255, 0, 0})) << m.number;
                EXPECT_EQ(std::to_array(p.colorTable), table) << m.number;
            });
            EXPECT_EQ(Combo()->GetCurSel(), e.mode) << m.number;
            EXPECT_EQ(Slider("slider_brightness")->GetText(), QString::number(e.brightness));
            EXPECT_EQ(EditText("g_edit"), "255");
            if (e.mode == 0) {
                EXPECT_EQ(Sections(), (std::array{false, false, false})) << m.number;
            }
            // The restore itself, and the combo showing the restored mode with notice.
            EXPECT_EQ(Requests(REQ_LIGHTING), before + 2) << m.number << " " << button;
            CloseWindow();
            subPage = nullptr;
        }
    }
}

} // namespace
} // namespace velqor::test
