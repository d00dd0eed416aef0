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
    for (int tick = 129; tick <= 256; ++tick)
        Advance(30);
    EXPECT_EQ(page.FadeLevel(), 0);

    page.HideChargingView();
    EXPECT_FALSE(Control("hor_charging")->IsOwnVisible());
    EXPECT_TRUE(Control("hor_power")->IsOwnVisible());
    const int kept = bar->GetValue();
    Advance(300);
    EXPECT_EQ(bar->GetValue(), kept) << "both animations stopped";
    EXPECT_EQ(page.FadeLevel(), 0);

    page.ShowBatteryLevel(37);
    EXPECT_EQ(Control("label_power_1")->GetText(), "37%");
    EXPECT_EQ(secondBar->GetValue(), 37);
}

} // namespace
} // namespace velqor::test
