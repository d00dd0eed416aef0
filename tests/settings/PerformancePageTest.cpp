#include "settings/PerformancePage.h"

#include "SubPageFixture.h"
#include "link/DeviceLink.h"
#include "link/protocol/DevicePackets.h"
#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"
#include "platform/win/MouseSettings.h"
#include "settings/WorkModePage.h"

#include <QTemporaryDir>

namespace velqor::test {
namespace {

class PerformancePageTest : public SubPageTest<PerformancePageUI> {
protected:
    // The opener is set outside the fixture and may hold a lambda that refers to a local variable
    // of the finished test, so it is cleared before the next test can call it.
    ~PerformancePageTest() override { win::SetMouseSettingsOpener(nullptr); }

    // Opens the sub-page, which also directs its messages to the spy, and then selects its tab.
    // The second layout pass is needed because the one in OpenSubPage ran before the click changed
    // what is shown.
    PerformancePageUI& OpenPerformance(int number = 9) {
        OpenSubPage(number, "performance");
        EXPECT_TRUE(Click(Name("option_performance")));
        dui::driver::Layout(Manager());
        return *subPage;
    }
    // Visit hands over the profile in its concrete type, so a generic lambda can reach fields that
    // several profile types have in common. The lambdas here that return a field return a copy; to
    // change the profile, assign inside the lambda.
    template <class F>
    decltype(auto) Fields(F&& f) {
        return subPage->profile->Visit(std::forward<F>(f));
    }
    // Gives a reference into the live profile, so a test can also store a value here that no
    // option stands for.
    std::int32_t& Lift() { return subPage->profile->Head().liftOption; }
    dui::COptionUI* Option(const QString& suffix) { return Get<dui::COptionUI>(Name("") + suffix); }
    dui::CSliderUI* Slider(const char* suffix) { return Get<dui::CSliderUI>(Name(suffix)); }
    dui::CCheckBoxUI* Check(const char* suffix) { return Get<dui::CCheckBoxUI>(Name(suffix)); }
    // The option has to exist in the opened skin, as the result is used without a null check.
    // Tests for absence compare Control or Option with nullptr instead.
    bool Selected(const QString& suffix) { return Option(suffix)->IsSelected(); }
    bool Shown(const QString& suffix) { return Control(suffix)->IsVisible(); }
    // The options of a group ("option_rate_%1") that are selected, by number.
    std::vector<int> SelectedIn(const char* format, int count) {
        std::vector<int> numbers;
        // Option numbers start at 1 and stored indexes at 0, so index 3 comes back as {4}. Going
        // through the whole group also catches a second option that stayed selected.
        for (int k = 1; k <= count; ++k) {
            if (Selected(QString::fromLatin1(format).arg(k)))
                numbers.push_back(k);
        }
        return numbers;
    }
    // A slider moved to a value by the user: while dragged, or released there.
    void MoveSlider(const char* suffix, int value, bool released) {
        // The notification is what the page reacts to, so the value is set first and then
        // announced. The move type stands for a drag in progress, the other for the release that
        // stores the value.
        Slider(suffix)->SetValue(value);
        Manager().SendNotify(Slider(suffix),
                             QLatin1String(released ? dui::DUI_MSGTYPE_VALUECHANGED
                                                    : dui::DUI_MSGTYPE_VALUECHANGED_MOVE));
    }
    // Builds the packet from the present profile instead of reading a sent one, so it shows what a
    // request would carry now. Byte 3 holds the rate choice.
    std::uint8_t RateByte() { return BuildPollingRatePacket(Descriptor(), *subPage->profile)[3]; }
    // The arguments are plain flags in the order cable, receiver, 4k link, 4k handshake, Bluetooth
    // LE. The cable flag is turned into its own state constant, the others are stored as given.
    static LinkState Links(std::int32_t wired, std::int32_t receiver, std::int32_t k4,
                           std::int32_t handshake, std::int32_t ble) {
        LinkState links;
        links.wiredLinkState = wired ? kWiredUp : kWiredDown;
        links.receiverLinkUp = receiver;
        links.link4kUp = k4;
        links.link4kHandshakeUp = handshake;
        links.bleLinkUp = ble;
        return links;
    }
};

// Walks the model table and compares the controls of each skin with the counts in the descriptor.
// A group of n options is proved by finding option n and not finding option n + 1.
TEST_F(PerformancePageTest, EachModelsSkinHasItsRateGroupsAndLiftOptions) {
    for (const ModelDescriptor& m : kModelTable) {
        OpenPerformance(m.number);
        const RateGroups& g = m.rateGroups;
        // A model has either one group for all its rates or a low-rate group, and singleGroup is 0
        // in the second case. Both use the option_rate_ names, so one count serves for both.
        const int normal = g.singleGroup ? g.singleGroup : g.lowRate;
        EXPECT_EQ(normal, (m.number == 1 || m.number == 3) ? 7 : 4) << m.number;
        EXPECT_NE(Option(QStringLiteral("option_rate_%1").arg(normal)), nullptr) << m.number;
        EXPECT_EQ(Control(QStringLiteral("option_rate_%1").arg(normal + 1)), nullptr) << m.number;
        EXPECT_EQ(Control("ver_rate_hs") != nullptr, g.highSpeed != 0) << m.number;
        if (g.highSpeed) {
            EXPECT_NE(Option(QStringLiteral("option_rate_hs_%1").arg(g.highSpeed)), nullptr);
        }
        EXPECT_NE(Option(QStringLiteral("option_lift_%1").arg(m.liftOptionCount)), nullptr);
        EXPECT_EQ(Control(QStringLiteral("option_lift_%1").arg(m.liftOptionCount + 1)), nullptr);
        // The work mode options and the derived page class have to appear together, and for model
        // 11 alone.
        EXPECT_EQ(Control("option_mode_5") != nullptr, m.number == 11) << m.number;
        EXPECT_EQ(dynamic_cast<WorkModePageUI*>(subPage) != nullptr, m.number == 11) << m.number;

        // A new profile as shown: nothing is sent for showing it.
        EXPECT_EQ(SelectedIn("option_rate_%1", normal), std::vector<int>{4}) << m.number;
        EXPECT_EQ(SelectedIn("option_lift_%1", m.liftOptionCount), std::vector<int>{1});
        // The texts are not always the stored numbers: sleep shows 10 as it is, the second slider
        // halves its 2 to 1.0, and the debounce slider doubles its 4 to 8.
        EXPECT_EQ(Slider("slider_sleep")->GetText(), "10");
        EXPECT_EQ(Slider("slider_xiumian")->GetText(), "1.0");
        EXPECT_EQ(Slider("slider_debounce")->GetText(), "8");
        EXPECT_TRUE(Check("check_ripple")->GetCheck());
        EXPECT_FALSE(Check("check_angle")->GetCheck());
        EXPECT_TRUE(Check("check_motion_sync")->GetCheck());
        EXPECT_TRUE(spy.log.empty()) << m.number;
        CloseWindow();
        // The page belonged to the closed window. The next pass sets the pointer again in
        // OpenSubPage.
        subPage = nullptr;
    }
}

// The normal and the high-speed choice are separate fields, but both travel in the same packet, so
// changing one must leave the other as it was.
TEST_F(PerformancePageTest, RateOptionsAreSentAtOnceInOnePollingRatePacket) {
    OpenPerformance(9);
    ASSERT_TRUE(Click(Name("option_rate_2")));
    EXPECT_EQ(Fields([](auto& p) { return p.rateIndex; }), 1);
    EXPECT_EQ(Requests(REQ_POLLING_RATE), 1u);
    // This test gives the page no link state, so the groups are swapped by hand before a
    // high-speed option is clicked.
    Control("ver_rate_low")->SetVisible(false);
    Control("ver_rate_hs")->SetVisible(true);
    ASSERT_TRUE(Click(Name("option_rate_hs_5")));
    EXPECT_EQ(subPage->profile->As<StandardProfile>()->rateIndexHighSpeed, 4);
    EXPECT_EQ(Fields([](auto& p) { return p.rateIndex; }), 1);
    EXPECT_EQ(Requests(REQ_POLLING_RATE), 2u);
    // Both choices share the byte: the high digit 5 comes from high-speed option 5 (index 4), the
    // low digit 2 from normal option 2 (index 1).
    EXPECT_EQ(RateByte(), 0x52);
}

// A new profile has motion sync and ripple on and angle snap off, so one click on each gives 0, 0
// and 1. With the lift option that makes four DPI requests, one per click and none of them merged.
TEST_F(PerformancePageTest, SensorSwitchesAndLiftOffAreSentInTheDpiPacketAtOnce) {
    for (int number : {9, 10}) {
        OpenPerformance(number);
        ASSERT_TRUE(Click(Name("check_motion_sync")));
        EXPECT_EQ(Fields([](auto& p) { return p.motionSync; }), 0) << number;
        ASSERT_TRUE(Click(Name("check_angle")));
        EXPECT_EQ(Fields([](auto& p) { return p.angleSnap; }), 1) << number;
        ASSERT_TRUE(Click(Name("check_ripple")));
        EXPECT_EQ(Fields([](auto& p) { return p.ripple; }), 0) << number;
        ASSERT_TRUE(Click(Name("option_lift_3")));
        EXPECT_EQ(Lift(), 2) << number;
        EXPECT_EQ(Requests(REQ_DPI), 4u) << "also where the packet does not carry them";
        CloseWindow();
        // Requests counts over the whole log, so the log is emptied to let the second model start
        // from zero.
        spy.log.clear();
    }
}

// The drag and the release are checked apart: a drag changes only the text, a release also stores
// the value and starts the debounce. Time stands still during the cases, so the four releases fall
// into one debounce period.
TEST_F(PerformancePageTest, SlidersShowTheirValueWhileDraggedAndSendItAfterTheDebounce) {
    OpenPerformance(9);
    struct Case {
        const char* slider;
        int value;
        const char* text;
    };
    for (const Case& c : {Case{"slider_xiumian", 5, "2.5"}, Case{"slider_debounce", 4, "8"},
                          Case{"slider_debounce", 7, "14"}, Case{"slider_sleep", 3, "3"}}) {
        // Picks the field by the end of the slider's name, and a name that matches neither suffix
        // reads debounceValue. A new slider in the table therefore needs its own branch here.
        const auto stored = [&] {
            return Fields([&](auto& p) {
                const QLatin1String name(c.slider);
                return name.endsWith(QLatin1String("xiumian")) ? p.xiumianValue
                       : name.endsWith(QLatin1String("sleep")) ? p.sleepValue
                                                               : p.debounceValue;
            });
        };
        // Read again for each case, since the debounce slider comes up twice and its second pass
        // starts from the 4 stored by the first.
        const std::int32_t before = stored();
        MoveSlider(c.slider, c.value, false);
        EXPECT_EQ(Slider(c.slider)->GetText(), QLatin1String(c.text)) << c.slider;
        EXPECT_EQ(stored(), before) << "nothing is stored while dragging";
        MoveSlider(c.slider, c.value, true);
        EXPECT_EQ(stored(), c.value) << c.slider;
        EXPECT_EQ(Slider(c.slider)->GetText(), QLatin1String(c.text)) << c.slider;
    }
    const std::int64_t released = clock.Now();
    // Up to this point the releases have only started the timer. A request here would mean that a
    // slider sends without waiting.
    EXPECT_TRUE(
        spy.Of(Descriptor().MessageId(page_message::WM_DEVICE_REQUEST), REQ_LIGHTING).empty());
    // Checks both sides of the limit: at 499 ms nothing has expired, and one more millisecond
    // brings the timer to 500.
    Advance(499);
    EXPECT_TRUE(Timers(Descriptor().timers.lightApply).empty());
    Advance(1);
    const auto fired = Timers(Descriptor().timers.lightApply);
    // The sliders share one timer, so the four releases end in a single expiry. The spy stops the
    // timer when it fires, so it does not run on and add entries.
    ASSERT_EQ(fired.size(), 1u) << "one send for all the moves";
    EXPECT_EQ(fired[0].timeMs, released + 500);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.lightApply), 650u);
}

// The helper replaces the spy with the real main window, so here the whole path runs: the drag,
// the debounce, the device thread and the saved profile. The spy's log says nothing about this
// test's requests.
TEST_F(PerformancePageTest, TheDevicePageSendsTheSlidersWhenTheDebounceEnds) {
    OpenPerformance(9);
    ExpectSavedAfterDebounce(Name("slider_xiumian"), 60);
}

// The steps build on each other, because a state that decides nothing leaves the previous group
// visible. Reordering them would change what the "stays" checks prove.
TEST_F(PerformancePageTest, TheVisibleRateGroupFollowsTheLinks) {
    OpenPerformance(9);
    // This first change comes through the page's device link, which proves that the link reaches
    // the sub-page. The later ones call the page directly with a chosen state.
    Page().Link()->Set4kLinkState(1);
    EXPECT_FALSE(Shown("ver_rate_low"));
    EXPECT_TRUE(Shown("ver_rate_hs"));
    // Cable and receiver are up as well. The receiver alone switches to the low group in the next
    // step, so it is the Bluetooth LE flag that holds the high-speed group here.
    subPage->ShowRateGroupForLink(Links(1, 1, 0, 0, 1));
    EXPECT_TRUE(Shown("ver_rate_hs")) << "nothing changes while Bluetooth LE is up";
    subPage->ShowRateGroupForLink(Links(0, 1, 0, 0, 0));
    EXPECT_TRUE(Shown("ver_rate_low"));
    EXPECT_FALSE(Shown("ver_rate_hs"));
    // The 4k handshake is enough by itself, without the 4k link flag.
    subPage->ShowRateGroupForLink(Links(0, 0, 0, 1, 0));
    EXPECT_TRUE(Shown("ver_rate_hs"));
    subPage->ShowRateGroupForLink(Links(0, 0, 0, 0, 0));
    EXPECT_TRUE(Shown("ver_rate_hs")) << "without a link the last group stays";
}

// With one group for all rates, the page hides single options instead of whole containers. Options
// 5 to 7 are there on a 4k link and go away on a cable.
TEST_F(PerformancePageTest, TheSingleGroupDropsTheRatesACableCannotCarry) {
    OpenPerformance(1);
    subPage->ShowRateGroupForLink(Links(0, 0, 1, 0, 0));
    for (int k = 5; k <= 7; ++k)
        EXPECT_TRUE(Shown(QStringLiteral("option_rate_%1").arg(k)));
    ASSERT_TRUE(Click(Name("option_rate_6")));
    EXPECT_EQ(Fields([](auto& p) { return p.rateIndex; }), 5);
    // In a single group the byte is not the option number: option 6, stored as index 5, gives
    // 0x01.
    EXPECT_EQ(RateByte(), 0x01);
    const std::size_t sent = Requests(REQ_POLLING_RATE);
    // The selected option 6 is among those hidden, so the choice falls back to option 4, the
    // highest one left, and index 3 is stored with it.
    subPage->ShowRateGroupForLink(Links(1, 0, 0, 0, 0));
    for (int k = 5; k <= 7; ++k)
        EXPECT_FALSE(Shown(QStringLiteral("option_rate_%1").arg(k)));
    EXPECT_EQ(SelectedIn("option_rate_%1", 7), std::vector<int>{4});
    EXPECT_EQ(Fields([](auto& p) { return p.rateIndex; }), 3);
    EXPECT_EQ(Requests(REQ_POLLING_RATE), sent) << "the fall-back is not sent";
    // The faster options come back, but the earlier choice of option 6 does not: the fall-back
    // replaced it in the profile, and no second copy is kept.
    subPage->ShowRateGroupForLink(Links(0, 0, 0, 1, 0));
    EXPECT_TRUE(Shown("option_rate_7"));
    EXPECT_EQ(SelectedIn("option_rate_%1", 7), std::vector<int>{4});
}

// Covers an index past the end, a negative one and the first one too high: lift options 1 to 3
// stand for 0 to 2, so 3 has no option. Refreshing must neither select a neighbour nor send a
// corrected value.
TEST_F(PerformancePageTest, StoredIndexesOutsideTheirGroupsSelectNothing) {
    OpenPerformance(9);
    subPage->profile->As<StandardProfile>()->rateIndex = 9;
    subPage->profile->As<StandardProfile>()->rateIndexHighSpeed = -1;
    Lift() = 3;
    subPage->RefreshFromProfile();
    EXPECT_TRUE(SelectedIn("option_rate_%1", 4).empty());
    EXPECT_TRUE(SelectedIn("option_rate_hs_%1", 7).empty());
    EXPECT_TRUE(SelectedIn("option_lift_%1", 3).empty());
    EXPECT_TRUE(spy.log.empty());
}

// Restore asks for one full apply per click, whether or not a value differs. The clicks in between
// send other kinds of request, so two restores raise the apply count by exactly two.
TEST_F(PerformancePageTest, RestoreWritesTheNewProfileValuesAndAppliesEvenWhenUnchanged) {
    for (int number : {1, 9}) {
        OpenPerformance(number);
        const std::size_t before = Requests(REQ_APPLY);
        ASSERT_TRUE(Click(Name("btn_restore_performance")));
        EXPECT_EQ(Requests(REQ_APPLY), before + 1) << "also with every value a default";
        ASSERT_TRUE(Click(Name("option_rate_1")));
        ASSERT_TRUE(Click(Name("option_lift_2")));
        ASSERT_TRUE(Click(Name("check_ripple")));
        MoveSlider("slider_sleep", 3, true);
        // These values are written straight into the profile, past the controls. Restore therefore
        // has to reset the fields themselves and can't rely on which controls were used.
        Fields([](auto& p) {
            p.optionPairValue = 0;
            p.xiumianValue = 9;
            p.debounceValue = 1;
        });
        ASSERT_TRUE(Click(Name("btn_restore_performance")));
        Fields([&](auto& p) {
            EXPECT_EQ(p.rateIndex, 3);
            // Not every profile type has a high-speed index. The test is made at compile time for
            // the visited type, so the check drops out where the field does not exist.
            if constexpr (requires { p.rateIndexHighSpeed; }) {
                EXPECT_EQ(p.rateIndexHighSpeed, 3);
            }
            EXPECT_EQ(p.sleepValue, 10);
            EXPECT_EQ(p.xiumianValue, 2);
            EXPECT_EQ(p.debounceValue, 4);
            EXPECT_EQ(p.ripple, 1);
            EXPECT_EQ(p.angleSnap, 0);
            EXPECT_EQ(p.motionSync, 1);
            EXPECT_EQ(p.optionPairValue, 1) << number;
        });
        // The lift option lies in the common head of the profile and is checked apart from the
        // visited fields.
        EXPECT_EQ(Lift(), 0);
        EXPECT_TRUE(Selected(QStringLiteral("option_rate_4")));
        EXPECT_TRUE(Selected(QStringLiteral("option_lift_1")));
        EXPECT_EQ(Slider("slider_xiumian")->GetText(), "1.0");
        EXPECT_EQ(Requests(REQ_APPLY), before + 2) << number;
        CloseWindow();
        spy.log.clear();
    }
}

TEST_F(PerformancePageTest, TheMouseSettingsButtonOpensTheDesktopsSettings) {
    OpenPerformance(9);
    int opened = 0;
    // Stands in for the desktop, so no real settings program starts. Returning true reports
    // success to the page, and the counter shows that one click makes one call.
    win::SetMouseSettingsOpener([&opened] {
        ++opened;
        return true;
    });
    ASSERT_TRUE(Click(Name("btn_mouse_attribute")));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(spy.log.empty());
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/performance_page_9.png")));
}

// No opener is set here, so the button takes its normal route and searches for a program. An empty
// directory as PATH makes that search fail on any machine.
TEST_F(PerformancePageTest, WithoutADesktopSettingsProgramTheButtonSaysSo) {
    OpenPerformance(9);
    const QByteArray path = qgetenv("PATH");
    // Has to outlive the click, because the directory is removed when this object goes out of
    // scope.
    const QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    QString message;
    // Set up before the click, since the message is compared right after the click returns.
    RunSteps({Warning(&message)});
    ASSERT_TRUE(Click(Name("btn_mouse_attribute")));
    qputenv("PATH", path);
    EXPECT_EQ(message, Text("mouse_settings_missing_text"));
    EXPECT_TRUE(spy.log.empty());
}

// Model 11: work modes with their own high-speed rate groups.
class WorkModePageTest : public PerformancePageTest {
protected:
    WorkModePageUI& OpenWorkModes() {
        OpenPerformance(11);
        // OpenPerformance returns the base type. The cast succeeds only where the skin created the
        // derived page, as it does for model 11.
        auto* page = dynamic_cast<WorkModePageUI*>(subPage);
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // A reference into the live profile: it shows what the page stored, and a test can write
    // values through it that the controls do not offer.
    XyProfile& Xy() { return *subPage->profile->As<XyProfile>(); }
    // The one rate container shown, or empty.
    QStringList ShownRateGroups() {
        QStringList shown;
        // Each visible container is listed, so comparing with a list of one name also proves that
        // the other five are hidden.
        for (const char* group : {"low", "hs", "office", "huoli", "chaohe", "gaming"}) {
            if (Control(QStringLiteral("ver_rate_%1").arg(QLatin1String(group)))->IsVisible())
                shown << QLatin1String(group);
        }
        return shown;
    }
    QString ModeLabel() { return Control("label_work_mode")->GetText(); }
};

// On a 4k link the work mode chooses the rate group, and each group keeps its own index in the
// profile. Mode options store their number minus 1, so option 5 becomes workMode 4 and shows the
// gaming group.
TEST_F(WorkModePageTest, OnA4kLinkEachModeShowsItsGroupWithItsOwnChoice) {
    WorkModePageUI& page = OpenWorkModes();
    EXPECT_TRUE(ShownRateGroups().isEmpty()) << "no link seen yet";
    page.ShowRateGroupForLink(Links(0, 0, 1, 0, 0));
    EXPECT_EQ(page.connectionType, WorkModePageUI::HighSpeedRates);
    EXPECT_EQ(ShownRateGroups(), QStringList{"hs"});

    ASSERT_TRUE(Click(Name("option_mode_5")));
    EXPECT_EQ(Xy().workMode, 4);
    EXPECT_EQ(ShownRateGroups(), QStringList{"gaming"});
    EXPECT_EQ(ModeLabel(), Text("work_mode_tips_5_text"));
    EXPECT_EQ(Requests(REQ_LIGHTING), 1u);
    ASSERT_TRUE(Click(Name("option_rate_gaming_2")));
    EXPECT_EQ(Xy().rateIndexGaming, 1);
    EXPECT_EQ(Requests(REQ_POLLING_RATE), 1u);
    // The low digit 4 is the untouched normal choice, option 4. The high digit now follows the
    // gaming choice, although its option 2 does not appear there as a 2.
    EXPECT_EQ(RateByte(), 0x54);

    // This group was not touched before, so option 2 is its value in a new profile.
    ASSERT_TRUE(Click(Name("option_mode_3")));
    EXPECT_EQ(ShownRateGroups(), QStringList{"huoli"});
    EXPECT_TRUE(Selected(QStringLiteral("option_rate_huoli_2")));
    ASSERT_TRUE(Click(Name("option_mode_1")));
    EXPECT_EQ(ShownRateGroups(), QStringList{"hs"});
    EXPECT_EQ(SelectedIn("option_rate_hs_%1", 7), std::vector<int>{4});
    EXPECT_EQ(ModeLabel(), Text("work_mode_tips_1_text"));
    EXPECT_EQ(Requests(REQ_LIGHTING), 3u) << "one per mode change";
    ASSERT_TRUE(Click(Name("option_mode_5")));
    EXPECT_TRUE(Selected(QStringLiteral("option_rate_gaming_2"))) << "the mode's choice stays";

    // Modes run from 0 to 4. For 7 the page falls back to the high-speed group, leaves the label
    // of the previous mode 5 standing and selects no mode option.
    Xy().workMode = 7;
    subPage->RefreshFromProfile();
    EXPECT_EQ(ShownRateGroups(), QStringList{"hs"});
    EXPECT_EQ(ModeLabel(), Text("work_mode_tips_5_text"));
    EXPECT_TRUE(SelectedIn("option_mode_%1", 5).empty());
}

// On a cable the mode is stored and sent as before but no longer chooses the group: the low one
// stays for all five modes.
TEST_F(WorkModePageTest, OnACableEveryModeShowsTheNormalRates) {
    WorkModePageUI& page = OpenWorkModes();
    page.ShowRateGroupForLink(Links(1, 0, 0, 0, 0));
    // Starts with 2 because a new profile is already in mode 1. In this order each click is a real
    // change, which gives the five requests counted below.
    for (int option : {2, 3, 4, 5, 1}) {
        ASSERT_TRUE(Click(Name("option_mode_") + QString::number(option)));
        EXPECT_EQ(Xy().workMode, option - 1);
        EXPECT_EQ(ShownRateGroups(), QStringList{"low"}) << option;
    }
    EXPECT_EQ(Requests(REQ_LIGHTING), 5u);
    // Bluetooth LE alone, and then no link at all, must both leave the connection type that the
    // cable set.
    page.ShowRateGroupForLink(Links(0, 0, 0, 0, 1));
    page.ShowRateGroupForLink(Links(0, 0, 0, 0, 0));
    EXPECT_EQ(page.connectionType, WorkModePageUI::NormalRates) << "only a link coming changes it";

    // The two flags act separately: the first hides the work mode box, the second keeps the rates
    // visible.
    page.ShowWorkModeControls(false, true);
    EXPECT_FALSE(Shown("ver_work_mode"));
    EXPECT_TRUE(Shown("ver_rate_all"));
}

// The switches that only this model has are sent with the lighting request. Two of them also
// control a slider: no deep sleep hides the sleep slider, and angle tune shows its own.
TEST_F(WorkModePageTest, SwitchesAreSentAtOnceAndShowOrHideTheirSliders) {
    OpenWorkModes();
    ASSERT_TRUE(Click(Name("check_no_deep_sleep")));
    EXPECT_EQ(Xy().noDeepSleep, 1);
    EXPECT_FALSE(Shown("slider_sleep"));
    ASSERT_TRUE(Click(Name("check_no_deep_sleep")));
    EXPECT_EQ(Xy().noDeepSleep, 0);
    EXPECT_TRUE(Shown("slider_sleep"));
    EXPECT_FALSE(Shown("slider_angle_tune"));
    ASSERT_TRUE(Click(Name("check_angle_tune_enable")));
    EXPECT_EQ(Xy().angleTuneEnabled, 1);
    EXPECT_TRUE(Shown("slider_angle_tune"));
    ASSERT_TRUE(Click(Name("check_move_wakeup")));
    ASSERT_TRUE(Click(Name("check_rf_power")));
    ASSERT_TRUE(Click(Name("check_glass_mode")));
    EXPECT_EQ(Xy().moveWakeup, 0);
    EXPECT_EQ(Xy().rfPower, 1);
    EXPECT_EQ(Xy().glassMode, 0);
    // Six clicks on five switches, as the deep sleep one was clicked twice. Each click is sent,
    // also the one that returns to the old value.
    EXPECT_EQ(Requests(REQ_LIGHTING), 6u);
    ASSERT_TRUE(Click(Name("check_angle")));
    EXPECT_EQ(Requests(REQ_DPI), 1u) << "the sensor switches stay in the DPI packet";
    EXPECT_EQ(Requests(REQ_LIGHTING), 6u);

    // Same rule as for the common sliders: the drag shows "12 °" while the field still holds 0,
    // and the release stores 12 and starts the shared debounce timer.
    MoveSlider("slider_angle_tune", 12, false);
    EXPECT_EQ(Slider("slider_angle_tune")->GetText(), QStringLiteral("12 \u00B0"));
    EXPECT_EQ(Xy().angleTuneValue, 0);
    MoveSlider("slider_angle_tune", 12, true);
    EXPECT_EQ(Xy().angleTuneValue, 12);
    Advance(500);
    EXPECT_EQ(Timers(Descriptor().timers.lightApply).size(), 1u);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.lightApply), 684u);
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/performance_page_11.png")));
}

// The page has two restore buttons, which must do the same. Each gets a newly opened page with
// changed values and an emptied log.
TEST_F(WorkModePageTest, RestoreFromEitherButtonWritesTheNewProfileValues) {
    for (const char* button : {"btn_restore_performance", "btn_restore_page"}) {
        WorkModePageUI& page = OpenWorkModes();
        page.ShowRateGroupForLink(Links(0, 0, 1, 0, 0));
        ASSERT_TRUE(Click(Name("option_mode_3")));
        ASSERT_TRUE(Click(Name("option_rate_huoli_1")));
        ASSERT_TRUE(Click(Name("check_glass_mode")));
        ASSERT_TRUE(Click(Name("check_no_deep_sleep")));
        // Set directly, as the clicks above reach neither field. In mode 3 the chaohe group is not
        // the one shown.
        Xy().angleTuneValue = 20;
        Xy().rateIndexChaohe = 2;
        const std::size_t before = Requests(REQ_APPLY);
        ASSERT_TRUE(Click(Name(button))) << button;
        EXPECT_EQ(Xy().workMode, 0);
        // The group defaults differ: huoli returns to index 1 and chaohe to 0, so a restore that
        // cleared all indexes to 0 would fail here.
        EXPECT_EQ(Xy().rateIndexHuoli, 1);
        EXPECT_EQ(Xy().rateIndexChaohe, 0);
        EXPECT_EQ(Xy().moveWakeup, 1);
        EXPECT_EQ(Xy().glassMode, 1);
        EXPECT_EQ(Xy().noDeepSleep, 0);
        EXPECT_EQ(Xy().angleTuneValue, 0);
        EXPECT_EQ(Xy().rateIndexHighSpeed, 3);
        EXPECT_TRUE(Selected(QStringLiteral("option_mode_1")));
        // Restore resets the mode to 0 but keeps the link state, so the high-speed group of mode 1
        // appears and not the normal rates.
        EXPECT_EQ(ShownRateGroups(), QStringList{"hs"});
        EXPECT_TRUE(Shown("slider_sleep"));
        EXPECT_EQ(Requests(REQ_APPLY), before + 1) << button;
        CloseWindow();
        spy.log.clear();
    }
}

} // namespace
} // namespace velqor::test
