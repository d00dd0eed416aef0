/*
 * Drives the battery display of a page through its two views, the plain level and the charging
 * animation. The tests start the 30 ms animation timer themselves and then move the clock one
 * period at a time, so each step is one tick and the bar and fade values can be stated exactly.
 */
#include "pages/PageFixture.h"
#include "platform/dui/Slider.h"

namespace velqor::test {
namespace {

TEST_F(PageTest, BatteryLevelAndChargingView) {
    PageHost& page = OpenPage(9);
    auto* bar = dynamic_cast<dui::CProgressUI*>(Control("progress_power_1"));
    auto* secondBar = dynamic_cast<dui::CProgressUI*>(Control("progress_ver_power_1"));
    ASSERT_TRUE(bar && secondBar);

    page.ShowBatteryLevel(100);
    EXPECT_EQ(bar->GetValue(), 100);
    EXPECT_EQ(secondBar->GetValue(), 100);
    EXPECT_EQ(Control("label_power_1")->GetText(), "100%");
    EXPECT_EQ(Control("label_ver_power_1")->GetText(), "100%");

    win::SetTimer(window->GetHWND(), Model(9).TimerId(page_timer::TIMER_CHARGING_ANIMATION), 30);
    page.ShowChargingView();
    EXPECT_TRUE(Control("hor_charging")->IsOwnVisible());
    EXPECT_FALSE(Control("hor_power")->IsOwnVisible());
    Advance(30);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(Control("label_power_1")->GetText(), "");
    // Tick 1 showed 0 and each further tick adds 2, so tick 51 shows 2 * 50 = 100 and tick 52
    // starts again at 0.
    for (int tick = 2; tick <= 51; ++tick)
        Advance(30);
    EXPECT_EQ(bar->GetValue(), 100) << "the sweep's 51st tick";
    Advance(30);
    EXPECT_EQ(bar->GetValue(), 0);
    for (int tick = 53; tick <= 128; ++tick)
        Advance(30);
    EXPECT_EQ(page.FadeLevel(), 255) << "the fade's 128th tick";
    page.ShowChargingView();
    EXPECT_EQ(page.FadeLevel(), 255) << "a running fade is not restarted";
    // The fade takes 128 ticks up and 128 down. Had the second ShowChargingView restarted it, the
    // level would not be back at 0 on tick 256.
    for (int tick = 129; tick <= 256; ++tick)
        Advance(30);
    EXPECT_EQ(page.FadeLevel(), 0);

    page.HideChargingView();
    EXPECT_FALSE(Control("hor_charging")->IsOwnVisible());
    EXPECT_TRUE(Control("hor_power")->IsOwnVisible());
    const int kept = bar->GetValue();
    // Ten timer periods, enough for a sweep or fade that was still running to show a change.
    Advance(300);
    EXPECT_EQ(bar->GetValue(), kept) << "both animations stopped";
    EXPECT_EQ(page.FadeLevel(), 0);

    page.ShowBatteryLevel(37);
    EXPECT_EQ(Control("label_power_1")->GetText(), "37%");
    EXPECT_EQ(secondBar->GetValue(), 37);
}

// The charging animation stops while its view is off screen and goes on when the page is back.
TEST_F(PageTest, ChargingAnimationRunsOnlyWhileItsViewIsOnScreen) {
    PageHost& page = OpenPage(9);
    auto* bar = dynamic_cast<dui::CProgressUI*>(Control("progress_power_1"));
    ASSERT_TRUE(bar);
    win::SetTimer(window->GetHWND(), Model(9).TimerId(page_timer::TIMER_CHARGING_ANIMATION), 30);
    page.ShowChargingView();
    for (int tick = 1; tick <= 5; ++tick)
        Advance(30);
    const int swept = bar->GetValue();
    const int faded = page.FadeLevel();
    EXPECT_GT(faded, 0);

    ASSERT_TRUE(dui::driver::Click(Manager(), QStringLiteral("exit_btn")));
    // A hundred periods. The five ticks left the bar at 8; a sweep running on, with its cycle of
    // 51 ticks, would now stand at 4, so the comparison would notice it.
    Advance(3000);
    EXPECT_EQ(bar->GetValue(), swept) << "no sweep while the window is in the tray";
    EXPECT_EQ(page.FadeLevel(), faded);

    window->ShowMainWindow();
    Advance(3000);
    EXPECT_EQ(bar->GetValue(), swept) << "no sweep while the device list is shown";
    dui::driver::Layout(Manager());
    ASSERT_TRUE(dui::driver::Click(Manager(), QStringLiteral("btn_device_9")));
    Advance(30);
    // Exactly one step beyond the kept value: the animation goes on from where it stopped instead
    // of starting over.
    EXPECT_EQ(bar->GetValue(), swept + 2);
    EXPECT_GT(page.FadeLevel(), faded);
}

} // namespace
} // namespace velqor::test
