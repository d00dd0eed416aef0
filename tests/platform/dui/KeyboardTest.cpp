/*
 * Drives the controls by key and checks focus, notices and values. The fixture opens one skin and
 * lays it out, so that the driver finds the controls in place; each test gets a fresh window. A
 * table pairs a focused control with a key and the notices it must raise, while separate tests
 * cover the Tab order and the slider's arrows.
 */
#include "SkinWindow.h"
#include "platform/dui/Button.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Slider.h"
#include "platform/dui/UiDriver.h"

#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

// Tab must pass over inert, which takes no mouse, and off, which is disabled, leaving four stops.
const char* const kControls = R"(<Window><VerticalLayout>
    <Button name="button" height="24" text="Press"/>
    <Button name="inert" height="24" mouse="false" text="Picture"/>
    <Button name="off" height="24" enabled="false" text="Off"/>
    <Option name="option" height="24" group="g" text="One"/>
    <CheckBox name="check" height="24" text="Check"/>
    <Slider name="slider" height="24" min="0" max="10" value="5"/>
    </VerticalLayout></Window>)";

class Keyboard : public testing::Test {
protected:
    // Focus notices are ignored too, so seen holds just what a key press itself brought about.
    Keyboard()
        : window(kControls, {"mouseenter", "mouseleave", "showvalue", "setfocus", "killfocus"}) {
        window.Open();
        driver::Layout(pm);
    }
    QString Focused() const { return pm.GetFocus() ? pm.GetFocus()->GetName() : QString(); }

    SkinWindow window;
    // Bound from window, so it must stay declared after it.
    CPaintManagerUI& pm = *window.GetPaintManager();
};

TEST_F(Keyboard, TabAndShiftTabWalkTheControlsThatTakeInputWithAVisibleRing) {
    QStringList forward;
    for (int i = 0; i < 4; ++i) {
        driver::PressKey(pm, Qt::Key_Tab);
        forward << Focused();
    }
    EXPECT_EQ(forward, (QStringList{"button", "option", "check", "slider"}));
    EXPECT_TRUE(pm.IsFocusVisible());
    // From slider: back to check, forward to slider, then past the end to button.
    driver::PressKey(pm, Qt::Key_Backtab);
    EXPECT_EQ(Focused(), "check");
    driver::PressKey(pm, Qt::Key_Tab);
    driver::PressKey(pm, Qt::Key_Tab);
    EXPECT_EQ(Focused(), "button") << "the order wraps round";
    driver::Click(pm, "option");
    EXPECT_FALSE(pm.IsFocusVisible()) << "a mouse press hides the ring";
}

struct KeyPress {
    const char* control;
    int key;
    std::vector<Seen> seen;
};

class KeyOnFocused : public Keyboard, public testing::WithParamInterface<KeyPress> {};

TEST_P(KeyOnFocused, ActsAsAClickWould) {
    window.Find(QLatin1String(GetParam().control))->SetFocus();
    ASSERT_EQ(Focused(), QLatin1String(GetParam().control));
    window.seen.clear();
    driver::PressKey(pm, GetParam().key);
    EXPECT_EQ(window.seen, GetParam().seen);
}

// Option and check start unselected, so their notices carry 1 for the new state.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyOnFocused,
    testing::Values(KeyPress{"button", Qt::Key_Space, {{"click", "button", 0}}},
                    KeyPress{"button", Qt::Key_Return, {{"click", "button", 0}}},
                    KeyPress{"option", Qt::Key_Enter, {{"selectchanged", "option", 1}}},
                    KeyPress{"check",
                             Qt::Key_Space,
                             {{"selectchanged", "check", 1}, {"checkclick", "check", 1}}},
                    KeyPress{"slider", Qt::Key_Right, {{"valuechanged", "slider", 0}}}));

TEST_F(Keyboard, ArrowsMoveTheFocusedSlider) {
    auto* slider = window.Get<CSliderUI>("slider");
    // Ends only if Tab can reach the slider.
    while (Focused() != u"slider")
        driver::PressKey(pm, Qt::Key_Tab);
    driver::PressKey(pm, Qt::Key_Right);
    driver::PressKey(pm, Qt::Key_Up);
    // From 5, Right and Up add 1 each.
    EXPECT_EQ(slider->GetValue(), 7);
    driver::PressKey(pm, Qt::Key_Left);
    EXPECT_EQ(slider->GetValue(), 6);
}

} // namespace
} // namespace velqor::dui::test
