/*
 * The tests open one stored macro in the page's step editor, drive it with simulated clicks,
 * typing and hook messages, and compare the edit buffer with the list rows and detail panels.
 * Edits gather in page.edit and raise the save bar; the library record and the stored file change
 * only with btn_save_macro, while btn_cancel_macro brings the old steps back. OpenWith prepares
 * most cases and leaves the last step selected, so edits typed straight afterwards act on that
 * step. Tests that loop over models must close the window, unplug the mouse and remove the stored
 * file before the next round.
 */
#include "buttons/DesktopLayout.h"
#include "macros/MacroPageFixture.h"
#include "platform/hook/HookMessages.h"

#include <QDeadlineTimer>

namespace velqor::test {
namespace {

class MacroEditorTest : public MacroPageTest {
protected:
    // One directory "D" with the macro "M" of the steps, open in the editor of model n.
    MacroPageUI& OpenWith(int number, const std::vector<MacroActionXy>& actions) {
        // StoreDirectory takes no model number, so the model has to be set before it is called.
        model = number;
        StoreDirectory(u"D", {{u"M", actions}});
        OpenMacroPage(number);
        // The directory just stored is the last one listed. With nothing stored before, that is
        // index 0; after an earlier directory such as "Other" it is index 1. Row 0 is its only
        // macro.
        OpenMacro(static_cast<int>(Macros().directoryNames.size()) - 1, 0);
        return Macros();
    }
    // Presses without releases, all with the same delay. Codes run from 0x04 to 0x1D and then
    // wrap: step 25 has 0x1D, step 26 has 0x04 again, so codes are distinct only for counts up to
    // 26.
    static std::vector<MacroActionXy> Presses(int count, std::uint16_t delay) {
        std::vector<MacroActionXy> actions;
        for (int i = 0; i < count; ++i)
            actions.push_back(Key(static_cast<std::uint8_t>(0x04 + i % 26), ACTION_PRESS, delay));
        return actions;
    }
    std::vector<std::uint8_t> Codes() {
        std::vector<std::uint8_t> codes;
        for (const MacroActionXy& action : EditedActions())
            codes.push_back(action.code);
        return codes;
    }
    // The open record's steps as the library holds them.
    std::int32_t StoredCount() { return Macros().openMacro->ActionCount(); }
};

TEST_F(MacroEditorTest, OpeningAMacroListsItsStepsAndSelectsTheLast) {
    MacroPageUI& page = OpenWith(9, {Key(0x04, ACTION_PRESS, 10), Key(0x04, ACTION_RELEASE, 1500),
                                     Key(MACRO_BUTTON_LEFT, ACTION_PRESS, 0),
                                     Key(MACRO_BUTTON_LEFT, ACTION_RELEASE, 7), Move(-5, 12, 250)});
    EXPECT_EQ(ActionRows(), 5);
    EXPECT_EQ(page.edit.selectedAction, 4);
    EXPECT_TRUE(Control("tab_edit_action")->IsVisible());
    // The step's kind picks the detail page: 0 for a key, 1 for a mouse button, 2 for a move. The
    // selected last step is the move, hence 2.
    EXPECT_EQ(Get<dui::CTabLayoutUI>(Name("tab_edit_action"))->GetCurSel(), 2);
    EXPECT_EQ(Control("mouse_move_edit_x_edit")->GetText(), "-5");
    EXPECT_EQ(Control("macro_move_delay_edit")->GetText(), "250");
    EXPECT_EQ(RowText(0, "num"), "1");
    EXPECT_EQ(RowText(0, "keys"), "A");
    // Rows show the delay in seconds with three decimals, while the detail edit shows the same
    // 1500 in milliseconds.
    EXPECT_EQ(RowText(1, "delay"), "1.500 " + Text("second_text"));
    EXPECT_EQ(RowText(2, "keys"), Text("L_Button"));
    EXPECT_EQ(RowText(4, "keys"), Text("mouse_move_text") + ": X: -5 Y: 12");
    EXPECT_EQ(Get<dui::CListUI>(Name("list_macro_action"))->GetItemAt(0)->GetFixedHeight(), 30);

    // The detail panel follows the row chosen.
    ClickRow(Name("list_macro_action"), 2);
    EXPECT_EQ(Get<dui::CTabLayoutUI>(Name("tab_edit_action"))->GetCurSel(), 1);
    EXPECT_EQ(Get<dui::CComboUI>(Name("macro_mouse_action_combo"))->GetCurSel(), 0);
    ClickRow(Name("list_macro_action"), 1);
    EXPECT_EQ(Get<dui::CTabLayoutUI>(Name("tab_edit_action"))->GetCurSel(), 0);
    EXPECT_EQ(Control("macro_action_edit")->GetText(), "A");
    EXPECT_EQ(Control("macro_delay_edit")->GetText(), "1500");
    // Selecting rows fills the detail edits from code, and that must not count as a change by the
    // user.
    EXPECT_FALSE(SaveBarShown());
}

TEST_F(MacroEditorTest, AMacroWithoutStepsOpensEmpty) {
    MacroPageUI& page = OpenWith(5, {});
    // Record 0 of the library is the directory itself, so its first macro is record 1.
    EXPECT_EQ(page.openMacro, Library()[1].get());
    EXPECT_EQ(ActionRows(), 0);
    EXPECT_EQ(page.edit.selectedAction, -1);
    EXPECT_FALSE(Control("tab_edit_action")->IsVisible());
    // Nothing to move, delete or change.
    for (const char* button : {"btn_move_up", "btn_move_down", "btn_delete_action"})
        ASSERT_TRUE(Click(Name(button)));
    EXPECT_FALSE(SaveBarShown());
}

TEST_F(MacroEditorTest, MovesAreInsertedAfterTheSelectionOrAppended) {
    MacroPageUI& page = OpenWith(9, Presses(5, 20));
    ClickRow(Name("list_macro_action"), 2);
    // 1500 is cut to 999, the largest movement the edit takes; the negative side is cut in the
    // same way at -999.
    TypeAndLeave("edit_x", "1500");
    EXPECT_EQ(Control("edit_x")->GetText(), "999") << "bounded while typing";
    TypeAndLeave("edit_y", "-1500");
    EXPECT_EQ(Control("edit_y")->GetText(), "-999");
    TypeAndLeave("default_delay_edit", "40");
    ASSERT_TRUE(Click(Name("btn_move")));
    // Row 2 was selected, so the move lands at index 3, the old steps 3 and 4 shift to 4 and 5,
    // and the count goes from 5 to 6.
    ASSERT_EQ(page.edit.editCount, 6);
    const MacroActionXy move = page.edit.editActions[3];
    EXPECT_EQ(move.kind, ACTION_MOVE);
    EXPECT_EQ(move.code, MACRO_MOUSE_MOVE);
    EXPECT_EQ(move.x, 999);
    EXPECT_EQ(move.y, -999);
    EXPECT_EQ(move.delay, 40);
    EXPECT_EQ(page.edit.selectedAction, 3);
    // The list control has a selection of its own beside page.edit.selectedAction; after the rows
    // are rebuilt both must name the new step.
    EXPECT_EQ(Get<dui::CListUI>(Name("list_macro_action"))->GetCurSel(), 3);
    EXPECT_FALSE(page.edit.inserting) << "the run ends after the rebuild";
    EXPECT_TRUE(SaveBarShown());
    EXPECT_EQ(StoredCount(), 5) << "nothing stored before Save";

    // With nothing selected (after Clear all) a move is appended.
    ASSERT_TRUE(Click(Name("btn_clear_all")));
    EXPECT_EQ(ActionRows(), 0);
    ASSERT_TRUE(Click(Name("btn_move")));
    EXPECT_EQ(page.edit.editCount, 1);
    EXPECT_EQ(page.edit.selectedAction, 0);
}

TEST_F(MacroEditorTest, StepsMoveUpAndDownAndDeleteKeepingTheSelection) {
    MacroPageUI& page = OpenWith(9, Presses(3, 20));
    ClickRow(Name("list_macro_action"), 0);
    ASSERT_TRUE(Click(Name("btn_move_up")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x04, 0x05, 0x06})) << "first row stays";
    // The first two steps change places and the selection goes along with the moved one, from 0 to
    // 1. That is why the next move up undoes this one without choosing a row again.
    ASSERT_TRUE(Click(Name("btn_move_down")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x05, 0x04, 0x06}));
    EXPECT_EQ(page.edit.selectedAction, 1);
    EXPECT_EQ(RowText(0, "keys"), "B");
    EXPECT_EQ(RowText(1, "keys"), "A");
    ASSERT_TRUE(Click(Name("btn_move_up")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x04, 0x05, 0x06}));

    // The last deleted: the new last is selected; the first: the next one, renumbered.
    ClickRow(Name("list_macro_action"), 2);
    ASSERT_TRUE(Click(Name("btn_delete_action")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x04, 0x05}));
    EXPECT_EQ(page.edit.selectedAction, 1);
    ClickRow(Name("list_macro_action"), 0);
    // The selected index stays 0 while the step with code 0x05 slides into it, so the next click
    // on delete removes that step without a new selection.
    ASSERT_TRUE(Click(Name("btn_delete_action")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x05}));
    EXPECT_EQ(page.edit.selectedAction, 0);
    EXPECT_EQ(RowText(0, "num"), "1");
    EXPECT_EQ(RowText(0, "keys"), "B");
    ASSERT_TRUE(Click(Name("btn_delete_action")));
    EXPECT_EQ(ActionRows(), 0);
    EXPECT_FALSE(Control("tab_edit_action")->IsVisible());
    EXPECT_TRUE(SaveBarShown());
}

TEST_F(MacroEditorTest, KeyNamesFollowTheDesktopsLayout) {
    if (!DesktopLayout::Installed())
        GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
    DesktopLayout desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();

    OpenWith(9, {Key(0x14, ACTION_PRESS, 10)});
    EXPECT_EQ(RowText(0, "keys"), "Q");
    ASSERT_TRUE(desktop.Switch(QStringLiteral("fr")));
    // The layout change reaches the window through the event loop, so the row is polled until it
    // no longer reads Q. If ten seconds pass first, the loop ends and the check after it fails.
    const QDeadlineTimer deadline(10000);
    while (RowText(0, "keys") == u"Q" && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(RowText(0, "keys"), "A") << "usage 0x14 is the A key of AZERTY";
}

TEST_F(MacroEditorTest, DelayEditsAreBoundedAsTheModelWants) {
    // What the step holds and what the edit shows can differ, so each case names the text during
    // typing, the delay stored once the focus has left, and the text shown from then on.
    struct Case {
        int model;
        const char* edit;
        const char* typed;
        const char* shownWhileTyping;
        std::uint16_t stored;
        const char* shownAfter;
    };
    // Model 3 stores 25000 for a typed 30000 but goes on showing 30000. Model 9 stores 1 for 0 and
    // rewrites the edit to match. There 70000 becomes 60000 during typing already, and on model 10
    // the letter in "12a5" is dropped, which leaves 125.
    const Case cases[] = {
        {3, "macro_delay_edit", "30000", "30000", 25000, "30000"},
        {3, "macro_delay_edit", "0", "0", 1, "0"},
        {9, "macro_delay_edit", "30000", "30000", 30000, "30000"},
        {9, "macro_delay_edit", "0", "0", 1, "1"},
        {9, "macro_delay_edit", "70000", "60000", 60000, "60000"},
        {11, "macro_mouse_delay_edit", "26000", "26000", 25000, "26000"},
        {10, "macro_move_delay_edit", "12a5", "125", 125, "125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " " << c.edit << " " << c.typed);
        // The step must be of the kind whose detail page holds the edit under test: a mouse
        // button, a move or a key. As the only step it is selected on opening, which brings that
        // page up.
        const std::uint8_t code =
            std::string_view(c.edit) == "macro_mouse_delay_edit" ? MACRO_BUTTON_RIGHT : 0x04;
        const MacroActionXy action = std::string_view(c.edit) == "macro_move_delay_edit"
                                         ? Move(1, 1, 10)
                                         : Key(code, ACTION_PRESS, 10);
        MacroPageUI& page = OpenWith(c.model, {action});
        // The edit already holds the step's 10; it is emptied so that the typed digits stand
        // alone.
        Find(Name(c.edit))->SetText(QString());
        ASSERT_TRUE(dui::driver::Type(Manager(), Name(c.edit), QLatin1String(c.typed)));
        EXPECT_EQ(Control(c.edit)->GetText(), QLatin1String(c.shownWhileTyping));
        // Taking the focus away commits the typed delay, so the stored value is read only after
        // this.
        Manager().SetFocus(nullptr);
        EXPECT_EQ(page.edit.editActions[0].delay, c.stored);
        EXPECT_EQ(Control(c.edit)->GetText(), QLatin1String(c.shownAfter));
        // The row follows the stored delay and not the edit: for model 3 with 30000 typed it reads
        // "25.000 " and the unit.
        EXPECT_EQ(RowText(0, "delay"),
                  QString::asprintf("%.3f ", c.stored / 1000.0) + Text("second_text"));
        EXPECT_TRUE(SaveBarShown());
        // Model 3 comes twice and model 9 three times, so each round clears up after itself.
        // Without removing the file, the directory stored in one round would still be there in the
        // next.
        CloseWindow();
        UnplugMouse(c.model);
        QFile::remove(data.filePath(QStringLiteral("ms_%1/macro.data").arg(c.model)));
    }
}

TEST_F(MacroEditorTest, EnterCommitsADelayOnlyWhereTheModelSaysSo) {
    for (const auto& [number, commits] : {std::pair{9, true}, std::pair{5, false}}) {
        MacroPageUI& page = OpenWith(number, {Key(0x04, ACTION_PRESS, 10)});
        Find(Name("macro_delay_edit"))->SetText(QString());
        ASSERT_TRUE(dui::driver::Type(Manager(), Name("macro_delay_edit"), QStringLiteral("333")));
        dui::driver::PressKey(Manager(), Qt::Key_Return);
        // The delay is read while the edit still has the focus, because leaving it would commit
        // the value as well and hide what Enter does.
        EXPECT_EQ(page.edit.editActions[0].delay, commits ? 333 : 10) << number;
        CloseWindow();
        UnplugMouse(number);
        QFile::remove(data.filePath(QStringLiteral("ms_%1/macro.data").arg(number)));
    }
}

TEST_F(MacroEditorTest, RandomDelaysOfModel11) {
    MacroPageUI& page = OpenWith(11, {Key(0x04, ACTION_PRESS, 10)});
    Find(Name("macro_randdelay_edit"))->SetText(QString());
    ASSERT_TRUE(dui::driver::Type(Manager(), Name("macro_randdelay_edit"), QStringLiteral("150")));
    // The random delay is cut during typing: 150 becomes 120.
    EXPECT_EQ(Control("macro_randdelay_edit")->GetText(), "120");
    Manager().SetFocus(nullptr);
    EXPECT_EQ(page.edit.editActions[0].randomDelay, 120);
    EXPECT_EQ(RowText(0, "randdelay"), "120 MS");
    EXPECT_TRUE(SaveBarShown()) << "a changed random delay can be saved like any edit";

    // The default range goes to new steps.
    TypeAndLeave("default_randdelay_edit", "33");
    ASSERT_TRUE(Click(Name("btn_move")));
    EXPECT_EQ(page.edit.editActions[1].randomDelay, 33);
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    // Read from the saved record, not the edit buffer. Steps are 20 bytes long here with the
    // random delay at offset 16, so the second step's value lies at byte 36.
    const auto* record = Library()[1].get();
    EXPECT_EQ(record->ActionBytes()[16], 120) << "the 20-byte step keeps its random delay";
    EXPECT_EQ(record->ActionBytes()[20 + 16], 33);
}

TEST_F(MacroEditorTest, TheMouseButtonComboAndTheCapturedKeyChangeTheSelectedStep) {
    MacroPageUI& page =
        OpenWith(9, {Key(MACRO_BUTTON_LEFT, ACTION_PRESS, 5), Key(0x04, ACTION_RELEASE, 6)});
    ClickRow(Name("list_macro_action"), 0);
    // Choosing an item changes the step at once, with no need to leave the combo. Both items are
    // tried in turn on step 0, so the row ends with the name of the second.
    for (const auto& [item, code] :
         {std::pair{3, MACRO_BUTTON_FORWARD}, std::pair{4, MACRO_BUTTON_BACKWARD}}) {
        ASSERT_TRUE(
            dui::driver::ChooseComboItem(Manager(), Name("macro_mouse_action_combo"), item));
        EXPECT_EQ(page.edit.editActions[0].code, code);
    }
    EXPECT_EQ(RowText(0, "keys"), Text("Backward_Button"));

    // The action-key edit claims the hooks: every capture byte cleared, its own set.
    ClickRow(Name("list_macro_action"), 1);
    CaptureFlags& flags = *page.captureFlags;
    // A foreign capture byte is set by hand first, so that the loop can show the edit clearing it.
    // Index 26 is the byte this edit sets for itself.
    flags.bytes[0] = 1;
    ASSERT_TRUE(Click(Name("macro_action_edit")));
    for (std::size_t i = 0; i < kCaptureFlagCount; ++i)
        EXPECT_EQ(flags.bytes[i], i == 26 ? 1 : 0) << i;
    constexpr win::WPARAM kF5 = 0x74;
    // The virtual key 0x74 is stored as usage 0x3E for either value of the message's second
    // parameter. Only the code is replaced: the step stays a release with a delay of 6.
    for (win::LPARAM upDown : {0, 1}) {
        Post(hook::WM_HOOK_INPUT, kF5, upDown);
        EXPECT_EQ(page.edit.editActions[1].code, 0x3E);
        EXPECT_EQ(page.edit.editActions[1].kind, ACTION_RELEASE);
        EXPECT_EQ(page.edit.editActions[1].delay, 6);
    }
    EXPECT_EQ(Control("macro_action_edit")->GetText(), "F5");
    EXPECT_EQ(RowText(1, "keys"), "F5");
    // Leaving the edit gives the byte back; later keys change nothing.
    Manager().SetFocus(nullptr);
    EXPECT_EQ(flags.bytes[26], 0);
    Post(hook::WM_HOOK_INPUT, 0x70, 0);
    EXPECT_EQ(page.edit.editActions[1].code, 0x3E);
}

TEST_F(MacroEditorTest, CancelRestoresAndSaveWritesTheLibrary) {
    MacroPageUI& page = OpenWith(9, Presses(3, 20));
    const QByteArray before = StoredMacros();
    ASSERT_TRUE(Click(Name("btn_clear_all")));
    EXPECT_EQ(ActionRows(), 0);
    ASSERT_TRUE(Click(Name("btn_cancel_macro")));
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{0x04, 0x05, 0x06}));
    EXPECT_FALSE(SaveBarShown());
    EXPECT_EQ(StoredMacros(), before);

    ClickRow(Name("list_macro_action"), 0);
    ASSERT_TRUE(Click(Name("btn_delete_action")));
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    EXPECT_FALSE(SaveBarShown());
    EXPECT_EQ(StoredCount(), 2);
    // A second library is filled from the file, so the comparison covers what was written and not
    // just what is in memory. Its two records are the directory and the macro.
    MacroLibrary reread;
    LoadMacroData(Descriptor(), DataFolder(), reread);
    ASSERT_EQ(reread.size(), 2u);
    EXPECT_EQ(0, std::memcmp(reread[1]->Bytes().data(), page.openMacro->Bytes().data(),
                             page.openMacro->Size()));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("ms_9/macro.data.bad"))));
}

TEST_F(MacroEditorTest, AMacroTooLongForTheMouseIsRefusedAndKept) {
    // Model 5: a press of 200 ms takes 2 units; 116 of them are 232, one more than fits.
    MacroPageUI& page = OpenWith(5, Presses(116, 200));
    const QByteArray before = StoredMacros();
    TypeAndLeave("macro_delay_edit", "200");
    EXPECT_EQ(page.EstimateMacroUnits(), 232);
    QString message;
    // The answer to the warning is queued before the click, because the dialog opens and closes
    // while the click is being handled.
    RunSteps({Warning(&message)});
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    EXPECT_EQ(message, Text("macro_too_long_text"));
    EXPECT_EQ(StoredMacros(), before);
    EXPECT_EQ(page.edit.editCount, 116) << "the edits stay";
    EXPECT_TRUE(SaveBarShown());

    // The edit acts on the selected last step. At 100 ms it takes one unit instead of two, so the
    // sum is 115 * 2 + 1 = 231, which just fits.
    TypeAndLeave("macro_delay_edit", "100");
    EXPECT_EQ(page.EstimateMacroUnits(), 231);
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    EXPECT_EQ(Library()[1]->Visit([](const auto& r) { return r.actions[115].delay; }), 100);
    EXPECT_NE(StoredMacros(), before);
    EXPECT_FALSE(SaveBarShown());
}

TEST_F(MacroEditorTest, UnsavedEditsKeepTheMacroTab) {
    model = 9;
    // Stored before "D", this empty directory becomes item 0 of the combo, and the test switches
    // to it further down.
    StoreDirectory(u"Other", {});
    OpenWith(9, Presses(2, 20));
    ASSERT_TRUE(Click(Name("btn_delete_action")));
    QString message;
    RunSteps({Warning(&message)});
    ASSERT_TRUE(Click(Name("option_dpi")));
    // The click on the other tab is answered with the warning and goes no further: the macro
    // option stays selected and the tab stays on page 4.
    EXPECT_EQ(message, Text("save_macro_text"));
    EXPECT_TRUE(Get<dui::COptionUI>(Name("option_macro"))->IsSelected());
    EXPECT_EQ(Get<dui::CTabLayoutUI>(Name("tab"))->GetCurSel(), 4);

    // Another directory drops the edits but keeps the bar, and the guard with it.
    ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_macro_dir"), 0));
    EXPECT_EQ(ActionRows(), 0);
    EXPECT_EQ(Macros().openMacro, nullptr);
    EXPECT_TRUE(SaveBarShown());
    // Cancel works with no macro open too. It takes the bar away, and only then does the same
    // click on the DPI option get through to page 0.
    ASSERT_TRUE(Click(Name("btn_cancel_macro")));
    ASSERT_TRUE(Click(Name("option_dpi")));
    EXPECT_EQ(Get<dui::CTabLayoutUI>(Name("tab"))->GetCurSel(), 0);
}

} // namespace
} // namespace velqor::test
