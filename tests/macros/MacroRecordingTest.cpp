/*
 * Records macros through the whole page: a macro folder is stored on disk, the device page opened,
 * a macro chosen, and keys and buttons sent to the native window while the test clock advances.
 * The steps are then read from the page's working copy and compared with the list rows and the
 * open macro. The model number must be set before the folder is stored, since it selects both the
 * data file and the step layout. The pointer's place matters as well: mouse input is reported only
 * once it has left the record box.
 */
#include "macros/MacroPageFixture.h"
#include "platform/dui/Button.h"
#include "platform/hook/HookMessages.h"

#include <QMouseEvent>
#include <QWindow>

namespace velqor::test {
namespace {

struct RecordedStep {
    std::uint8_t code;
    std::uint8_t kind;
    std::uint16_t delay;
    friend bool operator==(const RecordedStep&, const RecordedStep&) = default;
};

// The casts make code and kind print as numbers; as 8-bit values they would be written as
// characters.
void PrintTo(const RecordedStep& s, std::ostream* os) {
    *os << "{" << int(s.code) << "," << int(s.kind) << "," << s.delay << "}";
}

// Input as the desktop delivers it: to the main window's native window, where the hooks see it.
class MacroRecordingTest : public MacroPageTest {
protected:
    QWindow& NativeWindow() { return *window->GetWidget()->windowHandle(); }
    // A button pressed or released over free space of the page, where a click does nothing.
    void Button(Qt::MouseButton button, bool press) {
        dui::driver::Layout(Manager());
        // Aims 12 pixels right of the clear button, at its middle height. The layout has to be
        // current, or the position would be an old one.
        const QRect clear = Control("btn_clear_all")->GetPos();
        const QPointF at(clear.right() + 12, clear.center().y());
        QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at,
                          NativeWindow().mapToGlobal(at), button, press ? button : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&NativeWindow(), &event);
        QCoreApplication::processEvents();
    }
    // Reads the tick of the box, not the recorder's state, so that tests can check that the two
    // agree.
    bool Recording() { return Get<dui::CCheckBoxUI>(Name("check_record"))->GetCheck(); }
    std::vector<RecordedStep> Steps() {
        std::vector<RecordedStep> steps;
        // Leaves out the position and the random delay, which are checked separately where they
        // matter.
        for (const MacroActionXy& action : EditedActions())
            steps.push_back({action.code, action.kind, action.delay});
        return steps;
    }
};

TEST_F(MacroRecordingTest, KeysAndButtonsAreRecordedWithTheirMeasuredGaps) {
    model = 9;
    StoreDirectory(u"D", {{u"M", {}}});
    MacroPageUI& page = OpenMacroPage(9);
    OpenMacro(0, 0);
    // Switches to measured delays, so that the gaps advanced below end up in the steps.
    ASSERT_TRUE(Click(Name("record_delay_btn")));
    ASSERT_TRUE(Click(Name("check_record")));
    ASSERT_TRUE(page.IsRecording());
    EXPECT_EQ(Control("check_record")->GetText(), Text("stop_recording_text"));
    EXPECT_EQ(page.captureFlags->bytes[25], 1);
    // Leaving the record box lets the mouse hook report.
    ASSERT_TRUE(dui::driver::Hover(Manager(), Name("btn_move")));

    Advance(500); // before the first event: stored nowhere
    NativeKey(Qt::Key_A, true);
    Advance(120);
    NativeKey(Qt::Key_A, true, true);   // the held key repeats
    Post(hook::WM_HOOK_INPUT, 0x41, 0); // and a repeat that no filter dropped
    Advance(30);
    NativeKey(Qt::Key_A, false);
    Advance(250);
    Button(Qt::LeftButton, true);
    Advance(40);
    Button(Qt::LeftButton, false);
    Advance(70000);
    Button(Qt::XButton2, true);
    Advance(5);
    Button(Qt::XButton2, false);
    Advance(8);
    Button(Qt::XButton1, true);

    // The click that stops is not recorded.
    ASSERT_TRUE(dui::driver::Hover(Manager(), Name("check_record")));
    ASSERT_TRUE(Click(Name("check_record")));
    EXPECT_FALSE(page.IsRecording());
    EXPECT_FALSE(Recording());
    EXPECT_EQ(Control("check_record")->GetText(), Text("start_recording_text"));
    // The held A lasts 120 + 30 = 150 ms, as neither repeat starts a step. The pause of 70000 ms
    // is cut to model 9's limit of 60000, and the last press keeps 1 because no event follows it.
    EXPECT_EQ(Steps(), (std::vector<RecordedStep>{{0x04, ACTION_PRESS, 150},
                                                  {0x04, ACTION_RELEASE, 250},
                                                  {MACRO_BUTTON_LEFT, ACTION_PRESS, 40},
                                                  {MACRO_BUTTON_LEFT, ACTION_RELEASE, 60000},
                                                  {MACRO_BUTTON_FORWARD, ACTION_PRESS, 5},
                                                  {MACRO_BUTTON_FORWARD, ACTION_RELEASE, 8},
                                                  {MACRO_BUTTON_BACKWARD, ACTION_PRESS, 1}}));
    EXPECT_EQ(ActionRows(), 7);
    EXPECT_EQ(page.edit.selectedAction, 6);

    // Unsaved until Save.
    EXPECT_TRUE(SaveBarShown());
    // The recorded steps are still only in the working copy; the open macro receives its seven
    // when Save is clicked.
    EXPECT_EQ(page.openMacro->ActionCount(), 0);
    NativeKey(Qt::Key_B, true);
    EXPECT_EQ(page.edit.editCount, 7) << "nothing is recorded after the stop";
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    EXPECT_EQ(page.openMacro->ActionCount(), 7);
}

TEST_F(MacroRecordingTest, ARecordingGoesInAfterTheSelectedStepWithTheDefaultDelay) {
    model = 11;
    StoreDirectory(u"D", {{u"M",
                           {Key(0x04, ACTION_PRESS, 7), Key(0x04, ACTION_RELEASE, 8),
                            Key(0x05, ACTION_PRESS, 9)}}});
    MacroPageUI& page = OpenMacroPage(11);
    // The record box stays unticked while no macro is open.
    ASSERT_TRUE(Click(Name("check_record")));
    EXPECT_FALSE(Recording());
    EXPECT_FALSE(page.IsRecording());

    OpenMacro(0, 0);
    // Selects the first step, so the recording goes in behind it and the old steps 2 and 3 move
    // down by two.
    ClickRow(Name("list_macro_action"), 0);
    TypeAndLeave("default_delay_edit", "33");
    TypeAndLeave("default_randdelay_edit", "12");
    ASSERT_TRUE(Click(Name("check_record")));
    NativeKey(Qt::Key_F5, true);
    // In default mode this pause must not show: F5's press gets the 33 typed above, and its
    // release gets 1 as the last step.
    Advance(900);
    NativeKey(Qt::Key_F5, false);
    // The pointer has stayed on the record box since the start, so neither click adds a mouse
    // step.
    ASSERT_TRUE(Click(Name("check_record")));
    EXPECT_EQ(Steps(), (std::vector<RecordedStep>{{0x04, ACTION_PRESS, 7},
                                                  {0x3E, ACTION_PRESS, 33},
                                                  {0x3E, ACTION_RELEASE, 1},
                                                  {0x04, ACTION_RELEASE, 8},
                                                  {0x05, ACTION_PRESS, 9}}));
    EXPECT_EQ(page.edit.editActions[1].randomDelay, 12);
    EXPECT_EQ(page.edit.selectedAction, 2) << "the newest recorded step";
    // Rows added one by one show what a whole rebuild would.
    ASSERT_EQ(ActionRows(), 5);
    // The two F5 rows stand at indexes 1 and 2. The rows after them must be renumbered too, which
    // the check of "num" covers.
    const QStringList keys{"A", "F5", "F5", "A", "B"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowText(row, "num"), QString::number(row + 1));
        EXPECT_EQ(RowText(row, "keys"), keys[row]);
    }
    // The list shows the delay in seconds, 33 ms as 0.033, but the random delay in milliseconds.
    EXPECT_EQ(RowText(1, "delay"), "0.033 " + Text("second_text"));
    EXPECT_EQ(RowText(1, "randdelay"), "12 MS");
    EXPECT_EQ(Get<dui::CListUI>(Name("list_macro_action"))->GetCurSel(), 2);
}

} // namespace
} // namespace velqor::test
