/*
 * Checks which notices a window gets, and in what order, when controls are worked by pointer, by
 * key or from code. The fixture tests share kSkin, and where they compare the whole recorded list,
 * an extra or missing notice fails as surely as a wrong one. The list grows until a test clears
 * it, which is why expectations also hold the notices of earlier steps. Tests that need another
 * skin or another set of ignored notices build their own window.
 */
#include "SkinWindow.h"
#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/Slider.h"
#include "platform/dui/UiDriver.h"

#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

// opt_1 starts selected and the combo starts with no row chosen; several expectations rest on
// this.
const QString kSkin = QStringLiteral(R"(
<Window size="420,360">
  <VerticalLayout bkcolor="#FF16181D" inset="10,10,10,10" childpadding="6">
    <Button name="btn_ok" text="OK" height="30"/>
    <HorizontalLayout height="30">
      <Option name="opt_1" text="One" group="g" selected="true" width="80"/>
      <Option name="opt_2" text="Two" group="g" width="80"/>
      <CheckBox name="check" text="Check" width="100"/>
    </HorizontalLayout>
    <Edit name="edit" height="30"/>
    <RichEdit name="rich" height="30"/>
    <Slider name="slider" height="24" min="0" max="100" value="50"/>
    <Combo name="combo" height="30">
      <ListLabelElement text="A"/>
      <ListLabelElement text="B"/>
      <ListLabelElement text="C"/>
    </Combo>
    <List name="list" height="100">
      <ListLabelElement name="row_0" text="R0"/>
      <ListLabelElement name="row_1" text="R1"/>
    </List>
  </VerticalLayout>
</Window>)");

class Notifications : public testing::Test {
protected:
    Notifications() { window.Open(); }
    SkinWindow window{kSkin};
    CPaintManagerUI& pm = *window.GetPaintManager();
};

// A container that asks for clicks: its free space, and that of a plain container inside it,
// raise "click" from it; its buttons keep their own, and a container that does not ask stays
// silent.
TEST(ContainerClicks, FreeSpaceClicksReachTheNearestContainerThatAsks) {
    SkinWindow window(QStringLiteral(R"(
<Window size="300,200">
  <VerticalLayout inset="10,10,10,10" childpadding="10">
    <HorizontalLayout name="area" height="80" notify="click" childpadding="10">
      <VerticalLayout name="column" width="100">
        <Button name="inner" text="B" height="30"/>
        <Control name="gap" mouse="false"/>
      </VerticalLayout>
      <Control name="filler" mouse="false"/>
    </HorizontalLayout>
    <HorizontalLayout name="plain" height="40"/>
  </VerticalLayout>
</Window>)"));
    window.Open(300, 200);
    CPaintManagerUI& pm = *window.GetPaintManager();
    driver::Layout(pm);
    // Each click lands on the named control; the two without the mouse let it through to the
    // container under them.
    struct Case {
        const char* clickedAt;
        std::vector<Seen> seen;
    };
    // gap lies inside column, which asks for nothing, so its click climbs to area; plain asks for
    // nothing and has no asking parent, so it yields no notice.
    const Case cases[] = {
        {"filler", {{"click", "area", 0}}},
        {"gap", {{"click", "area", 0}}},
        {"inner", {{"click", "inner", 0}}},
        {"plain", {}},
    };
    for (const Case& c : cases) {
        window.seen.clear();
        // True means the click was delivered, not that a notice came: plain returns true with an
        // empty list.
        ASSERT_TRUE(driver::Click(pm, QLatin1String(c.clickedAt))) << c.clickedAt;
        EXPECT_EQ(window.seen, c.seen) << c.clickedAt;
    }
}

TEST_F(Notifications, ClickByNameReachesNotifyWithTypeAndSender) {
    ASSERT_TRUE(driver::Click(pm, "btn_ok"));
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"click", "btn_ok", 0}}));
}

TEST_F(Notifications, GroupSelectsOneAndOnlyTheNewOptionNotifies) {
    ASSERT_TRUE(driver::Click(pm, "opt_2"));
    // opt_1 loses its selection without a notice of its own, so listeners learn of a group change
    // from the new option alone.
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"selectchanged", "opt_2", 1}}));
    EXPECT_FALSE(window.Get<COptionUI>("opt_1")->IsSelected());
    EXPECT_TRUE(window.Get<COptionUI>("opt_2")->IsSelected());
    window.seen.clear();
    driver::Click(pm, "opt_2"); // already selected
    EXPECT_TRUE(window.seen.empty());
}

TEST_F(Notifications, CheckBoxClickTogglesThenReportsTheNewState) {
    driver::Click(pm, "check");
    EXPECT_TRUE(window.Get<CCheckBoxUI>("check")->GetCheck());
    // wParam 1 is the new checked state, and selectchanged comes before checkclick.
    EXPECT_EQ(window.seen,
              (std::vector<Seen>{{"selectchanged", "check", 1}, {"checkclick", "check", 1}}));
}

TEST_F(Notifications, SelectedFromCodeNotifiesOnlyWhenAskedAndOnlyOnChange) {
    auto* option = window.Get<COptionUI>("opt_2");
    // The first argument is the state, the second whether to notify.
    option->Selected(true, false);
    EXPECT_TRUE(window.seen.empty());
    EXPECT_TRUE(option->IsSelected());
    option->Selected(false, true);
    // Already false, so this second call adds nothing to the list.
    option->Selected(false, true);
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"selectchanged", "opt_2", 0}}));
    // Checking the box from code leaves the count at 1, unlike a click.
    window.Get<CCheckBoxUI>("check")->SetCheck(true);
    EXPECT_EQ(window.seen.size(), 1u);
}

TEST_F(Notifications, TypingRaisesFocusTextAndReturn) {
    ASSERT_TRUE(driver::Type(pm, "edit", "12a"));
    driver::PressKey(pm, Qt::Key_Return);
    // The click moves focus away, so killfocus precedes click. The button raises no setfocus of
    // its own.
    driver::Click(pm, "btn_ok");
    EXPECT_EQ(window.Find("edit")->GetText(), "12a");
    const std::vector<Seen> expected{{"setfocus", "edit", 0},    {"textchanged", "edit", 0},
                                     {"textchanged", "edit", 0}, {"textchanged", "edit", 0},
                                     {"return", "edit", 0},      {"killfocus", "edit", 0},
                                     {"click", "btn_ok", 0}};
    EXPECT_EQ(window.seen, expected);
}

TEST_F(Notifications, EditTextFromCodeIsSilentButTheRichEditReportsChanges) {
    window.Find("edit")->SetText("5");
    window.Find("rich")->SetText("5");
    // The same text again is no change, so the rich edit reports once for two calls.
    window.Find("rich")->SetText("5");
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"textchanged", "rich", 0}}));
}

TEST_F(Notifications, SliderDragMovesThenReportsTheValueOnRelease) {
    auto* slider = window.Get<CSliderUI>("slider");
    ASSERT_TRUE(driver::Drag(pm, "slider", 60, 0));
    // Stops here on a short list, since the reads below index from both ends.
    ASSERT_GE(window.seen.size(), 3u);
    EXPECT_EQ(window.seen.front(), (Seen{"setfocus", "slider", 0}));
    // How many movevaluechanged notices a drag brings is left open; just the start and the end of
    // the list are pinned.
    EXPECT_EQ(window.seen[1].type, "movevaluechanged");
    EXPECT_EQ(window.seen[window.seen.size() - 2], (Seen{"valuechanged", "slider", 0}));
    EXPECT_EQ(window.seen.back(), (Seen{"click", "slider", 0})) << "released over the slider";
    EXPECT_GT(slider->GetValue(), 50);
}

TEST(SliderShowValue, ReportsTheThumbAfterCodeChangesAndWhenShown) {
    // Unlike the fixture, this window records showvalue.
    SkinWindow window(kSkin, {"mouseenter", "mouseleave"});
    window.Open();
    CPaintManagerUI& pm = *window.GetPaintManager();
    driver::Layout(pm);
    auto* slider = window.Get<CSliderUI>("slider");
    // How many "showvalue" came, the last one at the thumb's present place.
    auto showValues = [&] {
        // seen is not cleared between steps, so the counts below are running totals.
        int n = 0;
        WPARAM last = 0;
        for (const Seen& s : window.seen) {
            if (s.type == "showvalue" && s.sender == "slider") {
                ++n;
                last = s.wParam;
            }
        }
        // wParam carries the thumb's left edge, so a stale report fails even when the count is
        // right.
        EXPECT_EQ(last, WPARAM(slider->GetThumbRect().left()));
        return n;
    };
    EXPECT_EQ(showValues(), 1);
    slider->SetValue(90);
    driver::Layout(pm);
    EXPECT_EQ(showValues(), 2);
    // With 100000 steps on the track, 90000 and 90001 fall on the same pixel, which separates a
    // changed value from a moved thumb. The new range and value share one layout and count once,
    // giving 3; 90001 then gives 4.
    slider->SetMaxValue(100000);
    slider->SetValue(90000);
    driver::Layout(pm);
    const int left = slider->GetThumbRect().left();
    slider->SetValue(90001);
    ASSERT_EQ(slider->GetThumbRect().left(), left) << "a value too close to move the thumb";
    driver::Layout(pm);
    EXPECT_EQ(showValues(), 4) << "a new value is reported though the thumb stays";
    driver::Layout(pm);
    EXPECT_EQ(showValues(), 4);
    // Hiding adds no report, showing again adds one: 4 becomes 5.
    slider->SetVisible(false);
    driver::Layout(pm);
    slider->SetVisible(true);
    driver::Layout(pm);
    EXPECT_EQ(showValues(), 5);
}

TEST_F(Notifications, ComboRemovingTheSelectedItemSelectsItsNeighbourWithNotice) {
    auto* combo = window.Get<CComboUI>("combo");
    // Chosen silently, so the list below holds just what the removals cause.
    combo->SelectItem(2, false, false);
    EXPECT_TRUE(window.seen.empty());
    combo->RemoveAt(2); // the last: the one before it
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->RemoveAt(1); // the same position is gone: the one before
    // No row is left to choose, so the selection becomes -1 and no third notice comes.
    combo->RemoveAt(0);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(window.seen,
              (std::vector<Seen>{{"itemselect", "combo", 1}, {"itemselect", "combo", 0}}));
}

TEST_F(Notifications, ComboRemovingBeforeTheSelectionKeepsTheSameItem) {
    auto* combo = window.Get<CComboUI>("combo");
    combo->SelectItem(1);
    combo->RemoveAt(0);
    // B moves from index 1 to 0 when A goes, and this shift is not reported.
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetText(), "B");
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"itemselect", "combo", 1}}));
}

TEST_F(Notifications, ListRowClickSelectsAndRemovalIsSilent) {
    auto* list = window.Get<CListUI>("list");
    driver::Click(pm, "row_1");
    EXPECT_EQ(list->GetCurSel(), 1);
    // Unlike the combo, the list picks no neighbour: row_0 remains, yet the selection becomes -1.
    list->RemoveAt(1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"setfocus", "list", 0}, {"itemselect", "list", 1}}));
}

TEST_F(Notifications, AComboRowChosenInTheDropDownIsSelectedWithNotice) {
    ASSERT_TRUE(driver::ChooseComboItem(pm, "combo", 2));
    EXPECT_EQ(window.Get<CComboUI>("combo")->GetText(), "C");
    EXPECT_FALSE(window.Get<CComboUI>("combo")->IsDroppedDown());
    EXPECT_EQ(window.seen,
              (std::vector<Seen>{{"setfocus", "combo", 0}, {"itemselect", "combo", 2}}));
}

TEST_F(Notifications, ComboAndListFollowTheArrowKeys) {
    driver::Click(pm, "row_0");
    driver::PressKey(pm, Qt::Key_Down);
    EXPECT_EQ(window.Get<CListUI>("list")->GetCurSel(), 1);
    window.Find("combo")->SetFocus();
    // With no row chosen, Down takes the first one, index 0.
    driver::PressKey(pm, Qt::Key_Down);
    EXPECT_EQ(window.Get<CComboUI>("combo")->GetText(), "A");
    const std::vector<Seen> expected{{"setfocus", "list", 0},   {"itemselect", "list", 0},
                                     {"itemselect", "list", 1}, {"killfocus", "list", 0},
                                     {"setfocus", "combo", 0},  {"itemselect", "combo", 0}};
    EXPECT_EQ(window.seen, expected);
}

TEST(Scrolling, TheWheelScrollsAListAndSelectionBringsARowIntoView) {
    QString rows;
    for (int i = 0; i < 20; ++i)
        rows += QStringLiteral("<ListLabelElement name=\"r%1\" text=\"%1\"/>").arg(i);
    // Twenty rows of 20 need 400 in a list 100 high, so there is plenty to scroll.
    SkinWindow window(QStringLiteral("<Window size=\"200,200\"><VerticalLayout><List name=\"list\" "
                                     "height=\"100\" itemheight=\"20\">%1</List><Control/>"
                                     "</VerticalLayout></Window>")
                          .arg(rows));
    window.Open(200, 200);
    CPaintManagerUI& pm = *window.GetPaintManager();
    auto* list = window.Get<CListUI>("list");
    driver::Wheel(pm, "list", -120);
    EXPECT_GT(list->GetScrollPos(), 0);
    // Positive turns go up; this one is ten times as large and stops at 0 instead of passing it.
    driver::Wheel(pm, "list", 1200);
    EXPECT_EQ(list->GetScrollPos(), 0);
    list->SelectItem(19, false, false);
    driver::Layout(pm);
    EXPECT_TRUE(list->GetPos().contains(window.Find("r19")->GetPos()));
    EXPECT_EQ(list->GetScrollPos(), list->GetScrollRange());
}

TEST(Hover, EnterAndLeaveFollowThePointer) {
    // Only showvalue is ignored, so the mouse notices reach the list.
    SkinWindow window(kSkin, {"showvalue"});
    window.Open();
    CPaintManagerUI& pm = *window.GetPaintManager();
    driver::Hover(pm, "opt_1");
    // Drops the mouseenter of opt_1, leaving the move between the two.
    window.seen.clear();
    driver::Hover(pm, "opt_2");
    EXPECT_EQ(window.seen,
              (std::vector<Seen>{{"mouseleave", "opt_1", 0}, {"mouseenter", "opt_2", 0}}));
    EXPECT_TRUE(window.Find("opt_2")->IsHot());
    EXPECT_FALSE(window.Find("opt_1")->IsHot());
}

TEST_F(Notifications, HiddenOrDisabledControlsTakeNoClick) {
    window.Find("btn_ok")->SetEnabled(false);
    driver::Click(pm, "btn_ok");
    // Hiding the row is enough: a child of a hidden parent counts as invisible and the driver
    // refuses to click it.
    window.Find("opt_2")->GetParent()->SetVisible(false);
    EXPECT_FALSE(window.Find("opt_2")->IsVisible());
    EXPECT_FALSE(driver::Click(pm, "opt_2"));
    EXPECT_TRUE(window.seen.empty());
}

} // namespace
} // namespace velqor::dui::test
