/*
 * Drives the DPI page of a mouse profile through its controls and checks three things together:
 * the profile fields, what the controls show, and the REQ_DPI requests. A level is stored in steps
 * of 50 DPI and shown multiplied, so 130 appears as 6500. Edits, check boxes, options, colours and
 * restore send at once, while slider moves change the profile immediately and only arm a timer for
 * 500 ms later. Tests open a page first, since the profile helpers read subPage. The second
 * fixture repeats this for model 11, whose levels can hold separate X and Y values.
 */
#include "settings/DpiPage.h"

#include "SubPageFixture.h"
#include "model/ProfileDefaults.h"
#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Slider.h"
#include "settings/XyDpiPage.h"
#include "ui/popups/DpiColorWnd.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <array>

namespace velqor::test {
namespace {

using Levels = std::array<std::int32_t, kDpiLevelCount>;

class DpiPageTest : public SubPageTest<DpiPageUI> {
protected:
    DpiPageUI& OpenDpi(int number = 9) { return OpenSubPage(number, "dpi"); }

    // Visit hands f the profile in its concrete layout, so f is a generic lambda and can reach
    // fields by name in whichever model is open.
    template <class F>
    decltype(auto) Fields(F&& f) {
        return subPage->profile->Visit(std::forward<F>(f));
    }
    Levels Values() {
        // to_array copies, so a result taken before a click can be compared with the state after
        // it.
        return Fields([](auto& p) { return std::to_array(p.dpiLevels); });
    }
    Levels Enabled() {
        return Fields([](auto& p) { return std::to_array(p.dpiLevelEnabled); });
    }
    std::int32_t Current() {
        return Fields([](auto& p) { return p.currentDpiLevel; });
    }
    // Rows are numbered from 1 in control names but from 0 in the profile arrays: level 3 is
    // Values()[2].
    QString Row(const char* format, int level) const { return Name(format).arg(level); }
    dui::CEditUI* Edit(int level) { return Get<dui::CEditUI>(Row("edit_dpi_value_%1", level)); }
    dui::CSliderUI* Slider(int level) { return Get<dui::CSliderUI>(Row("slider_dpi_%1", level)); }
    dui::COptionUI* Option(int level) { return Get<dui::COptionUI>(Row("option_dpi_%1", level)); }
    // Types into level's value edit, emptied first, and presses Enter.
    void Commit(int level, const QString& text) {
        Edit(level)->SetText(QString());
        dui::driver::Type(Manager(), Row("edit_dpi_value_%1", level), text);
        dui::driver::PressKey(Manager(), Qt::Key_Return);
        dui::driver::Layout(Manager());
    }
};

TEST_F(DpiPageTest, ShowsTheLevelsOfTheProfileWithEachValueOnItsThumb) {
    OpenDpi(9);
    EXPECT_EQ(Values(), (Levels{16, 32, 64, 130, 260, 600, 10, 10}));
    for (int level = 1; level <= 8; ++level) {
        EXPECT_EQ(Slider(level)->GetValue(), Values()[level - 1]) << level;
        EXPECT_EQ(Edit(level)->GetText(), QString::number(Values()[level - 1] * 50)) << level;
        EXPECT_EQ(Edit(level)->GetPos().left(), Slider(level)->GetThumbRect().left() + 3) << level;
        // The default profile has levels 1 to 6 switched on and the second one current; levels 7
        // and 8 still show their value 10, as 500 DPI.
        EXPECT_EQ(Get<dui::CCheckBoxUI>(Row("check_dpi_%1", level))->GetCheck(), level <= 6);
        EXPECT_EQ(Option(level)->IsEnabled(), level <= 6);
        EXPECT_EQ(Option(level)->IsSelected(), level == 2);
    }
    EXPECT_EQ(Get<dui::CButtonUI>(Row("btn_dpi_color_%1", 1))->GetBkColor(), 0xFFFFFF00u);
    EXPECT_EQ(Slider(1)->GetMaxValue(), 600);
    EXPECT_EQ(Requests(REQ_DPI), 0u) << "showing the profile sends nothing";
}

TEST_F(DpiPageTest, CommittedValuesAreClampedToTheModelsRangeAndSentAtOnce) {
    struct Case {
        int model;
        const char* typed;
        std::int32_t stored;
    };
    // Division by 50 drops the remainder: 1234 gives 24, 25999 gives 519 and 99 gives 1. 0 and
    // empty text are raised to 1, and 40000 is cut to 520 on model 4. The letters in "12ab34" are
    // refused while typing, which leaves 1234.
    const Case cases[] = {
        {9, "1234", 24},   {9, "75", 1},      {9, "99", 1},      {9, "100", 2},
        {9, "0", 1},       {9, "", 1},        {9, "30000", 600}, {9, "12ab34", 24},
        {4, "40000", 520}, {4, "26000", 520}, {4, "25999", 519}, {1, "99999", 520},
    };
    for (const Case& c : cases) {
        // Cases of one model follow each other, so the page is reopened only when the model
        // changes and each commit starts from the value before it.
        if (!subPage || model != c.model)
            OpenDpi(c.model);
        const std::size_t before = Requests(REQ_DPI);
        Commit(3, QLatin1String(c.typed));
        const QString what = QStringLiteral("model %1, typed \"%2\"").arg(c.model).arg(c.typed);
        EXPECT_EQ(Values()[2], c.stored) << what.toStdString();
        EXPECT_EQ(Slider(3)->GetValue(), c.stored) << what.toStdString();
        EXPECT_EQ(Edit(3)->GetText(), QString::number(c.stored * 50)) << what.toStdString();
        // One request per commit, even where the stored value stays the same, as with "99" after
        // "75".
        EXPECT_EQ(Requests(REQ_DPI), before + 1) << what.toStdString();
    }
}

TEST_F(DpiPageTest, TextThatIsNoNumberCommitsAsTheLeastValue) {
    OpenDpi(9);
    dui::driver::Type(Manager(), Row("edit_dpi_value_%1", 4), QStringLiteral("x"));
    EXPECT_EQ(Edit(4)->GetText(), "6500") << "letters are refused as they are typed";
    // Text from elsewhere (pasted, or left by code) is read up to its first non-digit.
    for (const char* text : {"abc", "-300", " +75x", "99999999999999999999999"}) {
        // The text is set while the edit has no focus; taking the focus and losing it again is
        // what commits it.
        Manager().SetFocus(nullptr);
        Edit(4)->SetText(QLatin1String(text));
        Manager().SetFocus(Edit(4));
        Manager().SetFocus(nullptr);
        // Only the long run of digits goes past the top and ends at 600. The other three end at
        // the least value, 1, be it by the clamp or, for 75, by 75 / 50.
        const std::int32_t expected = QLatin1String(text).startsWith(u'9') ? 600 : 1;
        EXPECT_EQ(Values()[3], expected) << text;
        EXPECT_EQ(Edit(4)->GetText(), QString::number(expected * 50)) << text;
    }
}

TEST_F(DpiPageTest, LeavingAnEditUnchangedStillSendsTheLevels) {
    OpenDpi(9);
    ASSERT_TRUE(Click(Row("edit_dpi_value_%1", 2)));
    // Moving to edit 5 takes the focus from edit 2, and that loss alone sends one request.
    ASSERT_TRUE(Click(Row("edit_dpi_value_%1", 5)));
    EXPECT_EQ(Requests(REQ_DPI), 1u);
    EXPECT_EQ(Values()[1], 32);
}

TEST_F(DpiPageTest, TheCurrentLevelStaysOnAndAnotherLevelCanBeSwitchedOff) {
    OpenDpi(9);
    const Levels enabled = Enabled();
    // Level 2 is current, so its box stays checked, the profile is unchanged and nothing is sent.
    ASSERT_TRUE(Click(Row("check_dpi_%1", 2)));
    EXPECT_TRUE(Get<dui::CCheckBoxUI>(Row("check_dpi_%1", 2))->GetCheck());
    EXPECT_EQ(Enabled(), enabled);
    EXPECT_EQ(Requests(REQ_DPI), 0u);

    ASSERT_TRUE(Click(Row("check_dpi_%1", 5)));
    EXPECT_EQ(Enabled()[4], 0);
    EXPECT_FALSE(Option(5)->IsEnabled());
    EXPECT_TRUE(Option(2)->IsSelected());
    EXPECT_EQ(Requests(REQ_DPI), 1u);

    ASSERT_TRUE(Click(Row("check_dpi_%1", 7)));
    EXPECT_EQ(Enabled()[6], 1);
    EXPECT_TRUE(Option(7)->IsEnabled());
    // Level 7 starts switched off with its option disabled, so its box comes first. The three
    // requests are box 5, box 7 and this option.
    ASSERT_TRUE(Click(Row("option_dpi_%1", 7)));
    EXPECT_EQ(Current(), 6) << "the seventh level, counted from 0";
    EXPECT_EQ(Requests(REQ_DPI), 3u);
}

TEST_F(DpiPageTest, SliderMovesFollowAtOnceAndAreSentOnce500MsAfterTheLast) {
    OpenDpi(9);
    std::int64_t lastMove = 0;
    for (int move = 1; move <= 5; ++move) {
        // Each drag re-arms the timer, so moves 100 ms apart keep it from running out.
        ASSERT_TRUE(dui::driver::Drag(Manager(), Row("slider_dpi_%1", 5), 10 * move, 0));
        EXPECT_EQ(Values()[4], Slider(5)->GetValue()) << move;
        lastMove = clock.Now();
        Advance(100);
    }
    EXPECT_EQ(Current(), 4) << "a click on a level's slider makes it current";
    const std::int32_t last = Values()[4];
    EXPECT_NE(last, 260);
    EXPECT_EQ(Requests(REQ_DPI), 0u) << "neither the moves nor the click are sent at once";
    // The loop already spent 100 ms after the last move, so 399 more make 499 and the next one
    // 500.
    Advance(399);
    EXPECT_TRUE(Timers(Descriptor().timers.dpiApply).empty());
    Advance(1);
    const auto fired = Timers(Descriptor().timers.dpiApply);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].timeMs, lastMove + 500);
    EXPECT_EQ(Values()[4], last);
    EXPECT_EQ(Edit(5)->GetText(), QString::number(last * 50));
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.dpiApply), 649u);
}

TEST_F(DpiPageTest, TheDevicePageSendsTheLevelsWhenTheDebounceEnds) {
    OpenDpi(2);
    ExpectSavedAfterDebounce(Row("slider_dpi_%1", 3), 30);
}

TEST_F(DpiPageTest, AHiddenDpiPageIgnoresItsControls) {
    OpenPage(2);
    // Page 9 is built while page 2 stays the one shown, and its messages are led to the spy, so an
    // empty log means it reacted to nothing.
    window->Page(9).Build();
    auto* nine = Get<DpiPageUI>(QStringLiteral("ms_9_dpi"));
    auto* slider = Get<dui::CSliderUI>(QStringLiteral("ms_9_slider_dpi_3"));
    ASSERT_TRUE(nine && slider);
    nine->mainWindow = spy.window;
    slider->SetValue(400);
    Manager().SendNotify(slider, QLatin1String(dui::DUI_MSGTYPE_VALUECHANGED));
    // 600 ms is longer than the 500 ms debounce, so a timer armed by the hidden page would show up
    // in the log.
    Advance(600);
    EXPECT_EQ(nine->profile->Visit([](auto& p) { return p.dpiLevels[2]; }), 64);
    EXPECT_TRUE(spy.log.empty());
}

TEST_F(DpiPageTest, RestoreWritesTheModelsDefaultLevels) {
    for (const ModelDescriptor& m : kModelTable) {
        // Models with X and Y values have their own restore test below.
        if (m.hasXyDpi)
            continue;
        OpenDpi(m.number);
        Commit(6, QStringLiteral("900"));
        ASSERT_TRUE(Click(Row("check_dpi_%1", 7)));
        ASSERT_TRUE(Click(Row("check_dpi_%1", 2)));
        Fields([](auto& p) {
            p.dpiLevelColors[0] = Colour{1, 2, 3, 0};
            // Just some profile layouts carry this second copy of the levels; requires compiles
            // the write only for those. The odd 77 lets the later comparison show that restore
            // rewrites the copy too.
            if constexpr (requires { p.dpiLevelsCopy; }) {
                p.dpiLevelsCopy[3] = 77;
            }
        });
        const std::size_t before = Requests(REQ_DPI);
        ASSERT_TRUE(Click(Name("btn_restore_dpi")));
        // The sixth default is the model's top value: a dpiMax of 30000 gives 600, 26000 gives
        // 520.
        const std::int32_t top = m.dpiMax / 50;
        EXPECT_EQ(Values(), (Levels{16, 32, 64, 130, 260, top, 10, 10})) << m.number;
        EXPECT_EQ(top, (m.number == 2 || m.number == 7 || m.number == 9) ? 600 : 520);
        Fields([&](auto& p) {
            if constexpr (requires { p.dpiLevelsCopy; }) {
                EXPECT_EQ(std::to_array(p.dpiLevelsCopy), Values()) << m.number;
            }
            EXPECT_EQ(p.dpiLevelColors[0], (Colour{255, 255, 0, 0}));
        });
        EXPECT_EQ(m.profileLayout == LAYOUT_OLED, m.number == 2);
        EXPECT_EQ(Enabled(), (Levels{1, 1, 1, 1, 1, 1, 0, 0})) << m.number;
        EXPECT_EQ(Current(), 1);
        EXPECT_TRUE(Option(2)->IsSelected());
        EXPECT_FALSE(Option(7)->IsEnabled());
        EXPECT_EQ(Slider(6)->GetValue(), top);
        EXPECT_EQ(Edit(6)->GetText(), QString::number(m.dpiMax));
        // The whole restore counts as one request, however many fields it changes.
        EXPECT_EQ(Requests(REQ_DPI), before + 1) << m.number;
        CloseWindow();
        // Dropped with the window, so that nothing in the next round uses a page of the closed
        // one.
        subPage = nullptr;
    }
}

TEST_F(DpiPageTest, AColourIsPickedUnderItsButtonAndKeptOnlyWhenConfirmed) {
    OpenDpi(9);
    const QString button = Row("btn_dpi_color_%1", 4);
    const QRect place = Find(button)->GetPos();
    QRect pickerRect;
    // The steps are queued before the click that opens the popup, because the click returns only
    // after the popup is done. The picker's place is taken inside the step, while its window still
    // exists.
    RunSteps({{QStringLiteral("ColorPallet"), [&](dui::CPaintManagerUI& pm) {
                   pickerRect = dui::CWindowWnd::FromHWND(pm.GetPaintWindow())->GetWindowRect();
                   dui::driver::Click(pm, QStringLiteral("mouse_dpi_color_11"));
                   dui::driver::Click(pm, QStringLiteral("confirm_btn"));
               }}});
    ASSERT_TRUE(Click(button));
    // Under the button, 140 px to the left, as far as the screen lets it.
    const QRect main = window->GetWindowRect();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint under(main.left() + place.left() - 140, main.top() + place.top() + place.height());
    // QRect::right is the last pixel inside, hence the + 1: with an area ending at 1919 and a
    // picker 300 wide, the left edge goes no further than 1620.
    EXPECT_EQ(pickerRect.topLeft(),
              QPoint(qMin(under.x(), area.right() + 1 - pickerRect.width()),
                     qMin(under.y(), area.bottom() + 1 - pickerRect.height())));
    EXPECT_EQ(Fields([](auto& p) { return p.dpiLevelColors[3]; }), (Colour{255, 0, 0, 0}));
    EXPECT_EQ(Find(button)->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Requests(REQ_DPI), 1u);

    // Another colour is picked but cancelled: profile, button and request count keep the values of
    // the first round.
    RunSteps({{QStringLiteral("ColorPallet"), [](dui::CPaintManagerUI& pm) {
                   dui::driver::Click(pm, QStringLiteral("mouse_dpi_color_1"));
                   dui::driver::Click(pm, QStringLiteral("cancel_btn"));
               }}});
    ASSERT_TRUE(Click(button));
    EXPECT_EQ(Fields([](auto& p) { return p.dpiLevelColors[3]; }), (Colour{255, 0, 0, 0}));
    EXPECT_EQ(Find(button)->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Requests(REQ_DPI), 1u);
}

TEST_F(DpiPageTest, TheMouseChoosingALevelSelectsItsOptionSilently) {
    OpenDpi(9);
    // The argument counts from 0, so 4 selects option 5.
    subPage->SelectLevelOption(4);
    EXPECT_TRUE(Option(5)->IsSelected());
    EXPECT_FALSE(Option(2)->IsSelected());
    EXPECT_EQ(Requests(REQ_DPI), 0u);
}

// Model 11: separate X and Y values per level.
class XyDpiPageTest : public DpiPageTest {
protected:
    XyDpiPageUI& OpenXy() {
        OpenDpi(11);
        auto* xy = dynamic_cast<XyDpiPageUI*>(subPage);
        EXPECT_NE(xy, nullptr);
        return *xy;
    }
    XyProfile& Xy() { return *subPage->profile->As<XyProfile>(); }
    bool Shown(const char* format, int level) { return Find(Row(format, level))->IsVisible(); }
    void CommitIn(const char* format, int level, const QString& text) {
        Find(Row(format, level))->SetText(QString());
        dui::driver::Type(Manager(), Row(format, level), text);
        dui::driver::PressKey(Manager(), Qt::Key_Return);
        dui::driver::Layout(Manager());
    }
};

TEST_F(XyDpiPageTest, TheXyBoxSwapsALevelsRowsAndKeepsItsValues) {
    OpenXy();
    EXPECT_TRUE(Shown("hor_dpi_%1", 3));
    EXPECT_FALSE(Shown("ver_dpi_xy_%1", 3));
    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 3)));
    EXPECT_EQ(Xy().dpiXyMode[2], 1);
    EXPECT_FALSE(Shown("hor_dpi_%1", 3));
    EXPECT_TRUE(Shown("ver_dpi_xy_%1", 3));
    EXPECT_TRUE(Shown("hor_dpi_%1", 4)) << "only that level";
    // Both axes start from the level's default 64, shown as 64 * 50 = 3200.
    EXPECT_EQ(Xy().dpiX[2], 64);
    EXPECT_EQ(Xy().dpiY[2], 64);
    EXPECT_EQ(Find(Row("edit_dpi_y_value_%1", 3))->GetText(), "3200");
    EXPECT_EQ(Requests(REQ_DPI), 1u);
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/dpi_page_11_xy.png")));

    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 8))) << "a switched-off level may change its mode";
    EXPECT_EQ(Xy().dpiXyMode[7], 1);
    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 3)));
    EXPECT_EQ(Xy().dpiXyMode[2], 0);
    EXPECT_TRUE(Shown("hor_dpi_%1", 3));
    EXPECT_EQ(Requests(REQ_DPI), 3u);
}

TEST_F(XyDpiPageTest, EachAxisCommitsIntoItsOwnValues) {
    OpenXy();
    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 2)));
    // 30050 / 50 is 601, cut to 600 and written back as 30000; the single value in dpiLevels stays
    // at 32.
    CommitIn("edit_dpi_x_value_%1", 2, QStringLiteral("30050"));
    EXPECT_EQ(Xy().dpiX[1], 600);
    EXPECT_EQ(Get<dui::CSliderUI>(Row("slider_dpi_x_%1", 2))->GetValue(), 600);
    EXPECT_EQ(Find(Row("edit_dpi_x_value_%1", 2))->GetText(), "30000");
    EXPECT_EQ(Xy().dpiLevels[1], 32);
    EXPECT_EQ(Xy().dpiY[1], 32);
    CommitIn("edit_dpi_y_value_%1", 2, QStringLiteral("1234"));
    EXPECT_EQ(Xy().dpiY[1], 24);
    EXPECT_EQ(Find(Row("edit_dpi_y_value_%1", 2))->GetText(), "1200");
    EXPECT_EQ(Xy().dpiX[1], 600);
    EXPECT_EQ(Requests(REQ_DPI), 4u) << "the box, each Enter and the X edit losing the focus";
}

TEST_F(XyDpiPageTest, BothOptionsOfALevelMakeItCurrentAndStayAlike) {
    OpenXy();
    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 5)));
    ASSERT_TRUE(Click(Row("btn_dpi_hor_%1", 5)));
    EXPECT_EQ(Current(), 4);
    EXPECT_TRUE(Option(5)->IsSelected()) << "the level's hidden option follows";
    EXPECT_FALSE(Option(2)->IsSelected());
    EXPECT_EQ(Requests(REQ_DPI), 2u);

    // Level 5 became current above, so its box cannot be cleared; level 6 is not current, and both
    // its options are disabled with it.
    ASSERT_TRUE(Click(Row("check_dpi_%1", 5)));
    EXPECT_TRUE(Get<dui::CCheckBoxUI>(Row("check_dpi_%1", 5))->GetCheck());
    EXPECT_EQ(Requests(REQ_DPI), 2u) << "the current level stays on";
    ASSERT_TRUE(Click(Row("check_dpi_%1", 6)));
    EXPECT_FALSE(Option(6)->IsEnabled());
    EXPECT_FALSE(Get<dui::COptionUI>(Row("btn_dpi_hor_%1", 6))->IsEnabled());
    EXPECT_EQ(Requests(REQ_DPI), 3u);

    subPage->SelectLevelOption(0);
    EXPECT_TRUE(Option(1)->IsSelected());
    EXPECT_TRUE(Get<dui::COptionUI>(Row("btn_dpi_hor_%1", 1))->IsSelected());
    EXPECT_EQ(Requests(REQ_DPI), 3u);
}

TEST_F(XyDpiPageTest, OnlyTheSingleSliderMakesItsLevelCurrentAndEverySliderIsDebounced) {
    OpenXy();
    ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 3)));
    ASSERT_TRUE(Click(Row("slider_dpi_x_%1", 3)));
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Xy().dpiX[2], Get<dui::CSliderUI>(Row("slider_dpi_x_%1", 3))->GetValue());
    Advance(300);
    // 300 ms after the X slider this re-arms the same timer, so it runs out 500 ms from here and
    // fires once for both.
    ASSERT_TRUE(Click(Row("slider_dpi_%1", 4)));
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(Requests(REQ_DPI), 1u) << "only the X/Y box was sent at once";
    Advance(499);
    EXPECT_TRUE(Timers(Descriptor().timers.dpiApply).empty());
    Advance(1);
    EXPECT_EQ(Timers(Descriptor().timers.dpiApply).size(), 1u);
    EXPECT_EQ(Descriptor().TimerId(Descriptor().timers.dpiApply), 683u);
}

TEST_F(XyDpiPageTest, RestoreFromEitherButtonGivesEqualAxesAndSingleRows) {
    for (const char* button : {"btn_restore_dpi", "btn_restore_page"}) {
        OpenXy();
        ASSERT_TRUE(Click(Row("check_dpi_xy_%1", 3)));
        CommitIn("edit_dpi_x_value_%1", 3, QStringLiteral("900"));
        // Makes level 5 current, so that Current() returning to 1 is the work of the restore.
        ASSERT_TRUE(Click(Row("option_dpi_%1", 5)));
        const std::size_t before = Requests(REQ_DPI);
        ASSERT_TRUE(Click(Name(button))) << button;
        EXPECT_EQ(std::to_array(Xy().dpiLevels), (Levels{16, 32, 64, 130, 260, 600, 10, 10}));
        EXPECT_EQ(std::to_array(Xy().dpiX), std::to_array(Xy().dpiLevels)) << button;
        EXPECT_EQ(std::to_array(Xy().dpiY), std::to_array(Xy().dpiLevels)) << button;
        // A value-initialised array is all zeros: every level is back to one shared value.
        EXPECT_EQ(std::to_array(Xy().dpiXyMode), Levels{}) << button;
        EXPECT_TRUE(Shown("hor_dpi_%1", 3));
        EXPECT_FALSE(Get<dui::CCheckBoxUI>(Row("check_dpi_xy_%1", 3))->GetCheck());
        EXPECT_EQ(Current(), 1);
        EXPECT_TRUE(Option(2)->IsSelected());
        EXPECT_EQ(Requests(REQ_DPI), before + 1) << button;
        CloseWindow();
    }
}

} // namespace
} // namespace velqor::test
