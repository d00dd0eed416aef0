/*
 * Checks what becomes of a text too wide for its box: the row gives it more width, it wraps to a
 * second line, it steps to a smaller font, or it is cut short and shown whole in the tooltip. The
 * sizes in each skin decide which way is taken. A second group checks contrast ratios and which
 * texts fall below a limit.
 */
#include "SkinWindow.h"
#include "platform/dui/Label.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/UiDriver.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

const QString kLong = QStringLiteral("A rather long text for a small box");

// children goes in last, so a place marker within it would not be filled with the height.
QString Row(const QString& children, int height = 30) {
    return QStringLiteral(R"(<Window><VerticalLayout><HorizontalLayout height="%1">%2)"
                          R"(</HorizontalLayout><Control/></VerticalLayout></Window>)")
        .arg(height)
        .arg(children);
}

struct Fitting {
    const char* what;
    QString skin;
};

class TextInRow : public testing::TestWithParam<Fitting> {};

// In each row the control "a" cannot show its text at the width its skin gives it; the row's
// layout finds the room, and every text of the row is shown whole on one line.
TEST_P(TextInRow, TakesTheWidthItsTextNeeds) {
    SkinWindow window(Row(GetParam().skin));
    window.Open(400, 200);
    auto* a = window.Get<CLabelUI>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a->GetPos().width(), a->TextNeededWidth());
    EXPECT_TRUE(driver::ClippedTexts(*window.GetPaintManager()).isEmpty());
    EXPECT_FALSE(a->CurrentFit().wrap);
}

// The window is 400 wide. In the second case 100 and 300 fill it, so a can grow only at the cost
// of b, whose short text needs less than 300. In the fourth, three options without a width would
// get about 133 each, and the long one must get more.
INSTANTIATE_TEST_SUITE_P(
    Table, TextInRow,
    testing::Values(
        Fitting{"free space of a spacer",
                QStringLiteral(R"(<Option name="a" width="60" bkcolor="#FF202020" text="%1"/>)"
                               R"(<Control/>)")
                    .arg(kLong)},
        Fitting{"width a bare text does not need",
                QStringLiteral(R"(<CheckBox name="a" width="100" text="%1"/>)"
                               R"(<Label name="b" width="300" text="Short"/>)")
                    .arg(kLong)},
        Fitting{"width a bare text does not need, for a text without one",
                QStringLiteral(R"(<Label name="a" text="%1"/>)"
                               R"(<CheckBox name="b" width="300" text="Short"/>)")
                    .arg(kLong)},
        Fitting{"an even share of the row",
                QStringLiteral(R"(<Option name="a" bkcolor="#FF202020" text="%1"/>)"
                               R"(<Option name="b" bkcolor="#FF202020" text="One"/>)"
                               R"(<Option name="c" bkcolor="#FF202020" text="Two"/>)")
                    .arg(kLong)},
        Fitting{"an icon beside its text",
                QStringLiteral(R"(<Button name="a" width="90" foreimage="icons/logo.svg" )"
                               R"(foreimagesize="14,14" foreimageleft="10" text="Restore all"/>)"
                               R"(<Control/>)")}),
    [](const testing::TestParamInfo<Fitting>& info) {
        // gtest allows letters, digits and underscores in a test name, so the first case becomes
        // free_space_of_a_spacer. The names must stay distinct after this.
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TextFit, ATallBoxTakesASecondLine) {
    // 150 and 250 fill the 400 of the window, and b has a background, so it keeps its width though
    // it has no text; a has to use its height of 40.
    SkinWindow window(Row(QStringLiteral(R"(<Label name="a" width="150" height="40" text="%1"/>)"
                                         R"(<Label name="b" width="250" bkcolor="#FF202020"/>)")
                              .arg(kLong),
                          40));
    window.Open(400, 200);
    const TextFit fit = window.Get<CLabelUI>("a")->CurrentFit();
    EXPECT_TRUE(fit.wrap);
    EXPECT_FALSE(fit.clipped);
}

TEST(TextFit, ASmallerFontStepBeforeEliding) {
    QFont font = CPaintManagerUI::DefaultFont();
    font.setPixelSize(12);
    // Wide enough for the text at 12 pixels with one to spare. The window is made equally wide, so
    // no room can be borrowed, and the default font must be larger than 12 for a smaller step to
    // be needed.
    const int width = QFontMetrics(font).horizontalAdvance(kLong) + 1;
    SkinWindow window(
        Row(QStringLiteral(R"(<Label name="a" width="%1" text="%2"/>)").arg(width).arg(kLong)));
    window.Open(width, 200);
    const TextFit fit = window.Get<CLabelUI>("a")->CurrentFit();
    EXPECT_FALSE(fit.clipped);
    EXPECT_FALSE(fit.wrap);
    EXPECT_LT(fit.font.pixelSize(), CPaintManagerUI::DefaultFont().pixelSize());
}

TEST(TextFit, AnElidedTextShowsWholeInItsTooltip) {
    SkinWindow window(Row(QStringLiteral(R"(<Label name="a" width="40" text="%1"/>)"
                                         R"(<Label name="b" width="40" text="%1" tooltip="More"/>)"
                                         R"(<Button name="c" bkcolor="#FF202020"/>)")
                              .arg(kLong)));
    window.Open(100, 200);
    const auto clipped = driver::ClippedTexts(*window.GetPaintManager());
    ASSERT_EQ(clipped.size(), 2);
    EXPECT_TRUE(clipped[0].tooltipHasText);
    EXPECT_EQ(window.Find("a")->GetToolTip(), kLong);
    // A tooltip of its own is kept, below the full text.
    EXPECT_EQ(window.Find("b")->GetToolTip(), kLong + QStringLiteral("\nMore"));
    EXPECT_GT(clipped[0].textWidth, clipped[0].boxWidth);
}

} // namespace
} // namespace velqor::dui::test

namespace velqor::dui::test {
namespace {

TEST(Contrast, RatiosOfKnownPairs) {
    // White on black is the greatest ratio: 1.05 divided by 0.05.
    EXPECT_NEAR(driver::ContrastRatio(0xFFFFFFFF, 0xFF000000), 21.0, 1e-9);
    EXPECT_NEAR(driver::ContrastRatio(0xFF777777, 0xFFFFFFFF), 4.48, 0.01);
    EXPECT_NEAR(driver::ContrastRatio(0xFFE37004, 0xFFFFFFFF), 3.19, 0.01);
}

TEST(Contrast, TextIsJudgedOnWhatIsBehindIt) {
    SkinWindow window(R"(<Window><VerticalLayout bkcolor="#FF17191E">
        <Label name="grey" height="20" text="Grey" textcolor="#FF6F7583"/>
        <Label name="light" height="20" text="Light" textcolor="#FF8A909C"/>
        <Option name="tab" height="20" text="Tab" selected="true" textcolor="#FFFFFFFF"
            selectedtextcolor="#FFFFFFFF" selectedbkcolor="#FFE37004"/>
        <Label name="off" height="20" text="Off" enabled="false" textcolor="#FF30343E"/>
        </VerticalLayout></Window>)");
    window.Open();
    QStringList low;
    for (const driver::LowContrastText& text :
         driver::LowContrastTexts(*window.GetPaintManager(), 4.5))
        low << text.name;
    // White on the dark layout would pass, but tab is judged on its selected background, where the
    // pair gives 3.19. light is above 4.5, and off is disabled and left out in spite of its dark
    // text.
    EXPECT_EQ(low, (QStringList{"grey", "tab"}));
}

} // namespace
} // namespace velqor::dui::test
