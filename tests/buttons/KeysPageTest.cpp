/*
 * Drives the keys page of several models through its controls and compares the stored slot record,
 * what the page shows and the number of requests sent. A test opens the page, opens a slot and
 * then works in the panel, which edits a working copy; applying copies it to the profile, relabels
 * the slot and asks for a transfer. Plain functions count as REQ_KEY_MAP and bound macros as
 * REQ_APPLY. Control names count slots and rows from 1, while the profile and currentSlot count
 * from 0, so slot option 6 is record 5.
 */
#include "buttons/KeysPage.h"

#include "buttons/DesktopLayout.h"
#include "platform/dui/Button.h"
#include "platform/dui/Container.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/Slider.h"
#include "platform/dui/Window.h"
#include "platform/hook/HookMessages.h"
#include "settings/SubPageFixture.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace velqor::test {
namespace {

// The helpers work on subPage, so OpenKeys has to come before them.
class KeysPageTest : public SubPageTest<KeysPageUI> {
protected:
    // May be called again in one test to go on with another model; the helpers then use that
    // model's page and profile.
    KeysPageUI& OpenKeys(int number = 9) {
        OpenSubPage(number, "keys");
        EXPECT_TRUE(Click(Name("option_keys")));
        return *subPage;
    }
    QString Numbered(const char* suffix, int k) const { return Name(suffix) + QString::number(k); }
    template <class F>
    decltype(auto) Key(int slot, F&& f) {
        // Takes the slot counted from 0. Since f receives the record as auto, one lambda serves
        // whatever record type Visit hands over, and decltype(auto) passes on a reference as a
        // reference.
        return subPage->profile->Visit(
            [&](auto& p) -> decltype(auto) { return f(p.keys[static_cast<std::size_t>(slot)]); });
    }
    std::uint8_t Code(int slot) {
        return Key(slot, [](auto& k) { return k.functionCode; });
    }
    dui::CControlUI* SlotOption(int k) { return Find(Numbered("option_key_", k)); }
    bool OpenSlot(int k) { return Click(Numbered("option_key_", k)); }
    // Scrolls the row's list to it first, as a user does.
    bool ChooseRow(const char* tab, int row) {
        // Positions are known only after a layout, and the scrolling below relies on them. A row
        // outside the visible part of its list could not be clicked as a user would.
        dui::driver::Layout(Manager());
        if (dui::CControlUI* option = Find(Numbered(tab, row))) {
            if (auto* list = dynamic_cast<dui::CContainerUI*>(option->GetParent()))
                list->EnsureVisible(option->GetPos());
        }
        return Click(Numbered(tab, row));
    }
    // Also false when the control does not exist, so expecting false does not prove that the row
    // is there.
    bool Selected(const char* tab, int row) {
        auto* option = Get<dui::COptionUI>(Numbered(tab, row));
        return option && option->IsSelected();
    }
    // As with Selected, a missing control counts as not shown.
    bool Shown(const char* suffix) {
        dui::CControlUI* control = Control(suffix);
        return control && control->IsVisible();
    }
};

TEST_F(KeysPageTest, ShowsTheSlotsOfTheProfileAndOpensAPanelOnTheSlotsFunction) {
    OpenKeys(9);
    EXPECT_EQ(SlotOption(1)->GetText(), Text("left_click_text"));
    EXPECT_EQ(SlotOption(1)->GetToolTip(), Text("left_click_text"));
    EXPECT_EQ(SlotOption(4)->GetText(), QString()) << "model 9's slot 4 holds code 52";
    EXPECT_EQ(SlotOption(17)->GetText(), Text("scroll_up_text"));
    EXPECT_FALSE(Shown("hor_key_command"));

    ASSERT_TRUE(OpenSlot(2));
    // The option numbered 2 is record 1.
    EXPECT_EQ(subPage->currentSlot, 1);
    EXPECT_TRUE(Shown("hor_key_command"));
    // A slot has two pictures that take turns: mouse_enter for the open or hovered slot,
    // mouse_normal for the others.
    EXPECT_TRUE(Shown("mouse_enter_2"));
    EXPECT_FALSE(Shown("mouse_normal_2"));
    EXPECT_TRUE(Selected("option_mouse_command_", 2));
    EXPECT_TRUE(Get<dui::COptionUI>(Numbered("option_key_function_", 1))->IsSelected());

    // Code 52 has no row: the first row is marked and nothing is applied.
    ASSERT_TRUE(OpenSlot(4));
    EXPECT_TRUE(Selected("option_mouse_command_", 1));
    EXPECT_EQ(Code(3), FN_CODE_52);
    // Going from one open slot to another sends nothing as long as no choice was made.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u);
}

TEST_F(KeysPageTest, AClickOnTheSlotAreaAppliesAndClosesThePanel) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(6));
    // Counted after the slot is open, so the difference below belongs to the click alone.
    const std::size_t before = Requests(REQ_KEY_MAP);
    // The dot beside slot 3 lets the click through to the free space of the slot column.
    ASSERT_TRUE(Click(Name("mouse_normal_3")));
    EXPECT_FALSE(Shown("hor_key_command"));
    EXPECT_EQ(subPage->currentSlot, -1);
    // Leaving the panel this way applies the slot even though no row was chosen, unlike moving on
    // to another slot.
    EXPECT_EQ(Requests(REQ_KEY_MAP), before + 1);
}

TEST_F(KeysPageTest, ChoosingARowStoresAFreshRecordLabelsTheSlotAndSendsTheMap) {
    OpenKeys(9);
    // Leftovers of a keyboard key and a macro, which show below that a choice replaces the record
    // and does not merely change its code.
    Key(5, [](auto& k) {
        k.usage = 9;
        k.modifiers = 3;
        k.loopCount = 7;
    });
    ASSERT_TRUE(OpenSlot(6));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 3));
    Key(5, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_WHEEL_CLICK);
        EXPECT_EQ(k.functionGroup, FN_GROUP_MOUSE);
        // The fresh record carries 0 here although it is stored as record 5. Restoring the
        // defaults, in contrast, writes the slot's number.
        EXPECT_EQ(k.slot, 0);
        EXPECT_EQ(k.usage, 0) << "the option reset clears the captured key";
        EXPECT_EQ(k.modifiers, 0);
        EXPECT_EQ(k.fireInterval, 1);
        EXPECT_EQ(k.reserved9, 2);
        EXPECT_EQ(k.loopCount, 1);
        EXPECT_EQ(k.macroIndex, -1);
        EXPECT_EQ(k.reserved1228, -1);
        EXPECT_EQ(k.easyAimLevel, 8);
        EXPECT_EQ(k.macroColor, kWhite);
    });
    EXPECT_EQ(SlotOption(6)->GetText(), Text("wheel_click_text"));
    EXPECT_EQ(Requests(REQ_KEY_MAP), 1u);
    EXPECT_TRUE(Shown("hor_key_command")) << "the panel stays open after an apply";

    // Shortcut and multimedia rows, on slot 18 as on every other.
    ASSERT_TRUE(OpenSlot(18));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 3)));
    // Row 16 is the last shortcut row, the one outside the run of consecutive codes.
    ASSERT_TRUE(ChooseRow("option_shortcut_", 16));
    EXPECT_EQ(Code(17), FN_SCREEN_CAPTURE);
    Key(17, [](const auto& k) { EXPECT_EQ(k.functionGroup, FN_GROUP_SHORTCUT); });
    EXPECT_EQ(SlotOption(18)->GetText(), Text("screen_capture_text"));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 4)));
    // Rows 1 to 8 are codes 64 to 71, so row 9 is the first of the second run, code 80.
    ASSERT_TRUE(ChooseRow("option_multimedia_", 9));
    EXPECT_EQ(Code(17), FN_BROWSER_HOME);
    // One request for the mouse row and one for each of the two rows chosen on slot 18.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 3u);
    EXPECT_EQ(Requests(REQ_APPLY), 0u);

    // Model 11 writes its own fire interval; model 2 clears the key vibration.
    OpenKeys(2);
    // The vibration rows count from 1 and the value from 0, so a stored 2 marks row 3.
    Key(4, [](auto& k) { k.keyVibration = 2; });
    ASSERT_TRUE(OpenSlot(5));
    EXPECT_TRUE(Selected("option_key_buzz_", 3));
    // A new function resets the vibration to 0. The opposite does not hold: the vibration row
    // chosen afterwards leaves the function as it is.
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 6));
    Key(4, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_DOUBLE_CLICK);
        EXPECT_EQ(k.keyVibration, 0);
        EXPECT_EQ(k.macroColor, kBlack);
    });
    ASSERT_TRUE(ChooseRow("option_key_buzz_", 2));
    Key(4, [](const auto& k) {
        EXPECT_EQ(k.keyVibration, 1);
        EXPECT_EQ(k.functionCode, FN_DOUBLE_CLICK);
    });
    OpenKeys(11);
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 7));
    // The interval is kept in tens of milliseconds: the stored 2 is shown as 20 beside the slider.
    Key(4, [](const auto& k) { EXPECT_EQ(k.fireInterval, 2); });
    EXPECT_TRUE(Shown("ver_fire_button"));
    EXPECT_FALSE(Shown("ver_easy_aim"));
    EXPECT_EQ(Get<dui::CSliderUI>(Name("slider_fire_button"))->GetText(), "20");
    ASSERT_TRUE(dui::driver::GrabToPng(*window,
                                       QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/keys_page_11.png")));
}

TEST_F(KeysPageTest, TheLastLeftClickCannotBeTakenAway) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(1));
    QString message;
    // The answer has to be set up before the click, because the warning is modal and the click
    // does not return until it is closed.
    RunSteps({Warning(&message)});
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 2));
    EXPECT_EQ(message, Text("one_click_text"));
    EXPECT_EQ(Code(0), FN_LEFT_CLICK);
    EXPECT_EQ(SlotOption(1)->GetText(), Text("left_click_text"));
    EXPECT_TRUE(Selected("option_mouse_command_", 1)) << "the panel shows the stored function";
    EXPECT_FALSE(Selected("option_mouse_command_", 2));
    // The refusal also puts the working copy back. Otherwise a later apply could still store the
    // right click.
    EXPECT_EQ(subPage->Edited([](const auto& k) { return k.functionCode; }), FN_LEFT_CLICK);
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u);

    // With a second left click, the first may go.
    ASSERT_TRUE(OpenSlot(8));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 1));
    ASSERT_TRUE(OpenSlot(1));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 2));
    EXPECT_EQ(Code(0), FN_RIGHT_CLICK);
    EXPECT_EQ(Code(7), FN_LEFT_CLICK);
    // One request for slot 8 and one for slot 1; the refused choice added none.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 2u);
}

TEST_F(KeysPageTest, RestoreGivesEverySlotItsDefaultAndClosesThePanel) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(2));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 16));
    // A changed code in record 20, written past the page, so that the restore has something to
    // replace there too.
    Key(20, [](auto& k) { k.functionCode = 9; });
    ASSERT_TRUE(OpenSlot(5));
    // Row 16 was applied before this point, so the restore is measured as a difference.
    const std::size_t before = Requests(REQ_KEY_MAP);
    ASSERT_TRUE(Click(Name("btn_restore_button")));
    for (int slot = 0; slot < kKeySlots; ++slot) {
        Key(slot, [&](const auto& k) {
            // Restored records carry their own position, and the codes come from the model's
            // default table.
            EXPECT_EQ(k.slot, slot);
            EXPECT_EQ(k.functionCode, Model(9).defaults.keyFunctions[slot]) << slot;
            EXPECT_EQ(k.functionGroup, FN_GROUP_MOUSE);
            EXPECT_EQ(k.fireInterval, 1);
            EXPECT_EQ(k.macroColor, kWhite);
        });
    }
    for (int slot = kKeySlots; slot < 24; ++slot) {
        const bool zero = Key(slot, [](const auto& k) {
            // Compares the raw bytes, so a field that has no check of its own must be zero as
            // well. This covers the records after the last slot, up to index 23.
            const auto* bytes = reinterpret_cast<const unsigned char*>(&k);
            return std::all_of(bytes, bytes + sizeof k, [](unsigned char b) { return b == 0; });
        });
        EXPECT_TRUE(zero) << slot;
    }
    EXPECT_EQ(SlotOption(2)->GetText(), Text("right_click_text"));
    EXPECT_FALSE(Shown("hor_key_command"));
    EXPECT_EQ(subPage->currentSlot, -1);
    EXPECT_TRUE(Shown("mouse_normal_5"));
    // The map goes out once for the whole restore, not once per slot, and closing the open panel
    // adds no request.
    EXPECT_EQ(Requests(REQ_KEY_MAP), before + 1);

    // Model 1 restores its own fire interval and colour.
    OpenKeys(1);
    // No slot is open here: the restore button works without the panel.
    ASSERT_TRUE(Click(Name("btn_restore_button")));
    Key(3, [](const auto& k) {
        EXPECT_EQ(k.fireInterval, 50);
        EXPECT_EQ(k.macroColor, kBlack);
        EXPECT_EQ(k.functionCode, FN_DPI_CYCLE);
    });
}

TEST_F(KeysPageTest, ModifierBoxesMakeAKeyboardAssignment) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 2)));
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_keyboard"))->GetText(), QString());
    for (int j = 1; j <= 4; ++j)
        EXPECT_FALSE(Get<dui::CCheckBoxUI>(Numbered("check_keyboard_", j))->GetCheck());
    EXPECT_EQ(Code(4), FN_FORWARD) << "showing a tab changes nothing";
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u);

    // A click on a box is applied at once, so these two make the two requests counted below.
    ASSERT_TRUE(Click(Numbered("check_keyboard_", 1)));
    ASSERT_TRUE(Click(Numbered("check_keyboard_", 3)));
    Key(4, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_KEYBOARD_KEY);
        EXPECT_EQ(k.functionGroup, FN_GROUP_KEYBOARD);
        // Box 1 is Ctrl and box 3 is Alt; their bits are combined in one field.
        EXPECT_EQ(k.modifiers, KEY_MOD_CTRL | KEY_MOD_ALT);
        EXPECT_EQ(k.usage, 0);
    });
    // No key has been captured yet, so usage 0 has no name and the label ends in "+".
    EXPECT_EQ(SlotOption(5)->GetText(),
              Text("keyboard_ctrl_text") + "+" + Text("keyboard_alt_text") + "+");
    EXPECT_EQ(Requests(REQ_KEY_MAP), 2u);
    EXPECT_FALSE(Selected("option_mouse_command_", 4)) << "a key assignment marks no row";

    // Opening the slot again shows the boxes as stored.
    ASSERT_TRUE(OpenSlot(1));
    ASSERT_TRUE(OpenSlot(5));
    EXPECT_TRUE(Get<dui::CCheckBoxUI>(Numbered("check_keyboard_", 3))->GetCheck());
    EXPECT_FALSE(Get<dui::CCheckBoxUI>(Numbered("check_keyboard_", 2))->GetCheck());
    // Entry j - 1 mirrors box j, so boxes 1 and 3 give 1, 0, 1, 0.
    EXPECT_EQ(subPage->modifierStates, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
}

TEST_F(KeysPageTest, FireIntervalEditOfModel9) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(6));
    EXPECT_FALSE(Shown("hor_fire_key"));
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 7));
    EXPECT_TRUE(Shown("hor_fire_key"));
    // A fresh record has interval 1, shown as 1 * 10 = 10 MS.
    EXPECT_EQ(SlotOption(6)->GetText(), Text("fire_button_text") + "-10 MS");
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 14));
    EXPECT_FALSE(Shown("hor_fire_key"));
    // The fire edit belongs to the fire function, so it is brought back for the typing below.
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 7));

    auto* edit = Get<dui::CEditUI>(Name("edit_fire_delay"));
    struct Case {
        const char* typed;
        const char* shown;     // after typing
        const char* committed; // after leaving the edit
        std::uint8_t stored;
    };
    // The upper limit works while typing: "15" becomes 10 at once. The lower one waits for the
    // commit, since "0" and an empty edit have to be allowed on the way to a number; both then
    // become 1. A letter is dropped.
    const Case cases[] = {{"1a", "1", "1", 1},
                          {"15", "10", "10", 10},
                          {"0", "0", "1", 1},
                          {"", "", "1", 1},
                          {"7", "7", "7", 7}};
    for (const Case& c : cases) {
        // Empties the edit so that the typed text does not join that of the previous case.
        edit->SetText(QString());
        dui::driver::Type(Manager(), Name("edit_fire_delay"), QLatin1String(c.typed));
        EXPECT_EQ(edit->GetText(), QLatin1String(c.shown)) << c.typed;
        const std::size_t before = Requests(REQ_KEY_MAP);
        dui::driver::PressKey(Manager(), Qt::Key_Return);
        EXPECT_EQ(edit->GetText(), QLatin1String(c.committed)) << c.typed;
        Key(5, [&](const auto& k) { EXPECT_EQ(k.fireInterval, c.stored) << c.typed; });
        // Asks for at least one new request and leaves the exact number open.
        EXPECT_GT(Requests(REQ_KEY_MAP), before) << c.typed;
    }
    // The last case stored 7, which gives 70 MS.
    EXPECT_EQ(SlotOption(6)->GetText(), Text("fire_button_text") + "-70 MS");

    // The interval applies whatever the slot holds.
    ASSERT_TRUE(ChooseRow("option_mouse_command_", 2));
    edit->SetText(QStringLiteral("4"));
    // Losing the focus commits the text just as Return does. The notification is sent by hand
    // because setting the text does not move the focus.
    Manager().SendNotify(edit, QLatin1String(dui::DUI_MSGTYPE_KILLFOCUS));
    Key(5, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_RIGHT_CLICK);
        EXPECT_EQ(k.fireInterval, 4);
    });
}

TEST_F(KeysPageTest, EasyAimSliderAppliesOnceAfterTheLastRelease) {
    OpenKeys(9);
    // Written into the profile before the slot opens, since the panel takes the slider's position
    // from there.
    Key(6, [](auto& k) {
        k.functionCode = FN_EASY_AIM;
        k.easyAimLevel = 5;
    });
    ASSERT_TRUE(OpenSlot(7));
    EXPECT_TRUE(Shown("hor_easy_aim"));
    auto* slider = Get<dui::CSliderUI>(Name("slider_easy_aim"));
    EXPECT_EQ(slider->GetValue(), 5);
    // A level is worth 50: 5 * 50 = 250.
    EXPECT_EQ(slider->GetText(), "250");

    // Five changes 100 ms apart, ending with 14. Each starts the wait of 500 ms anew, so no apply
    // timer is set during the drag.
    for (int value = 10; value < 15; ++value) {
        slider->SetValue(value);
        Manager().SendNotify(slider, QLatin1String(dui::DUI_MSGTYPE_VALUECHANGED));
        Advance(100);
    }
    // The loop already moved the clock 100 ms past the last change: 100 + 399 = 499, one short of
    // the wait.
    Advance(399);
    EXPECT_TRUE(Timers(Model(9).timers.keyApply).empty());
    Advance(1);
    ASSERT_EQ(Timers(Model(9).timers.keyApply).size(), 1u);
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u) << "nothing is stored before the timer";
    EXPECT_EQ(Key(6, [](const auto& k) { return k.easyAimLevel; }), 5);
    // The timer message is delivered by hand, and this is the moment at which the level is stored.
    Page().OnTimer(Model(9).TimerId(Model(9).timers.keyApply));
    EXPECT_EQ(Key(6, [](const auto& k) { return k.easyAimLevel; }), 14);
    EXPECT_EQ(SlotOption(7)->GetText(), Text("easy_aim_text") + "-700");
    // Five slider changes end in a single request, and the label shows 14 * 50 = 700.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 1u);
}

TEST_F(KeysPageTest, HoverPicturesAndCaptureBytes) {
    OpenKeys(9);
    CaptureFlags& flags = *subPage->captureFlags;
    // Every byte is set, so the check after opening the slot covers the whole array and not just
    // this page's byte.
    std::fill(std::begin(flags.bytes), std::end(flags.bytes), std::uint8_t{1});
    ASSERT_TRUE(OpenSlot(2));
    EXPECT_TRUE(std::all_of(std::begin(flags.bytes), std::end(flags.bytes), [](std::uint8_t b) {
        return b == 0;
    })) << "selecting a slot ends every capture";

    ASSERT_TRUE(dui::driver::Hover(Manager(), Numbered("option_key_", 3)));
    EXPECT_TRUE(Shown("mouse_enter_3"));
    ASSERT_TRUE(dui::driver::Hover(Manager(), Numbered("option_key_", 4)));
    EXPECT_FALSE(Shown("mouse_enter_3"));
    EXPECT_TRUE(Shown("mouse_normal_3"));
    // The pointer passes over the open slot and leaves it, which would bring back the normal
    // picture on a slot that is not open.
    ASSERT_TRUE(dui::driver::Hover(Manager(), Numbered("option_key_", 2)));
    ASSERT_TRUE(dui::driver::Hover(Manager(), Numbered("option_key_", 5)));
    EXPECT_TRUE(Shown("mouse_enter_2")) << "the open slot keeps its picture";

    // Closing ends this page's key capture only.
    flags.bytes[24] = 1;
    flags.bytes[25] = 1;
    ASSERT_TRUE(Click(Name("btn_cancel_command")));
    EXPECT_EQ(flags.bytes[24], 0);
    EXPECT_EQ(flags.bytes[25], 1);
    EXPECT_FALSE(Shown("hor_key_command"));
    EXPECT_FALSE(Shown("mouse_enter_2"));
    // Cancel closes the panel without applying, unlike a click on the free slot area.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u);
}

TEST_F(KeysPageTest, AMacroAssignmentWithoutAValidMacroIsNotStored) {
    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(5));
    // Puts the working copy directly into the macro group with index -1, which stands for no
    // macro.
    subPage->Edited([](auto& k) {
        k.functionGroup = FN_GROUP_MACRO;
        k.macroIndex = -1;
    });
    ASSERT_TRUE(Click(Name("btn_apply_command")));
    EXPECT_EQ(Code(4), FN_FORWARD);
    // Neither kind of request may go out, and the record keeps its old function, yet the panel
    // still closes.
    EXPECT_EQ(Requests(REQ_APPLY), 0u);
    EXPECT_EQ(Requests(REQ_KEY_MAP), 0u);
    EXPECT_FALSE(Shown("hor_key_command"));
}

TEST_F(KeysPageTest, TheMacroTabBindsAMacroOfTheChosenDirectory) {
    OpenKeys(9);
    // Entries 0 and 1 are directories, 2 and 3 are macros. The first macro spells its directory
    // "games" while the directory entry says "Games".
    MacroLibrary library;
    const auto add = [&](std::u16string_view directory, std::u16string_view name, bool folder) {
        auto entry = std::make_unique<MacroEntry>(Model(9));
        entry->SetDirectory(directory);
        entry->SetName(name);
        entry->IsDirectory() = folder ? 1 : 0;
        library.push_back(std::move(entry));
    };
    add(u"Games", u"", true);
    add(u"Work", u"", true);
    add(u"games", u"A", false);
    add(u"Work", u"B", false);
    // Gives macro A recognisable contents, which must turn up in the slot record after the
    // binding.
    library[2]->ActionCount() = 3;
    library[2]->ActionBytes()[0] = 0x5A;
    subPage->RefreshMacroDirectories(library);
    EXPECT_EQ(subPage->directoryNames, (QStringList{"Games", "Work"}));
    auto* combo = Get<dui::CComboUI>(Name("combo_select_macro"));
    auto* list = Get<dui::CListUI>(Name("list_select_macro"));
    EXPECT_EQ(combo->GetCount(), 2);

    // Opening the tab on a slot without a macro shows a clear panel and changes nothing.
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 5)));
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_loop_time"))->GetText(), "1");
    EXPECT_TRUE(Selected("option_repeat_mode_", 1));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(Code(4), FN_FORWARD);

    ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_select_macro"), 0));
    // Maps list rows to library entries: row 0 is entry 2. The entry number, not the row, is what
    // the slot stores as macroIndex.
    EXPECT_EQ(subPage->macroRowIndexes, std::vector<int>{2})
        << "directories are matched without case";
    EXPECT_EQ(list->GetCount(), 1);

    // Without a bound macro, settings wait in the working copy.
    ASSERT_TRUE(ChooseRow("option_repeat_mode_", 3));
    ASSERT_TRUE(Click(Name("check_left_macro")));
    EXPECT_FALSE(Shown("btn_macro_color")) << "model 9 never shows the colour button";
    EXPECT_EQ(Requests(REQ_APPLY), 0u);

    // Selecting the macro is what binds it. The settings that waited, the repeat mode and the left
    // click box, are stored together with it.
    list->SelectItem(0, false, true);
    Key(4, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_LEFT_MACRO);
        EXPECT_EQ(k.functionGroup, FN_GROUP_MACRO);
        EXPECT_EQ(k.macroIndex, 2);
        EXPECT_EQ(k.repeatMode, 2);
        // The record takes the spelling of the macro entry, not that of the directory shown in the
        // combo.
        EXPECT_EQ(std::u16string_view(k.macroDirectory), u"games");
        EXPECT_EQ(std::u16string_view(k.macroName), u"A");
        EXPECT_EQ(k.actionCount, 3);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(k.actions)[0], 0x5A);
    });
    EXPECT_EQ(SlotOption(5)->GetText(), Text("assign_left_macro_text") + "games-A");
    EXPECT_EQ(Requests(REQ_APPLY), 1u);

    // With a macro bound, a changed setting is applied at once. This is the second apply, and the
    // loop count below is the third.
    ASSERT_TRUE(Click(Name("check_left_macro")));
    EXPECT_EQ(Code(4), FN_MACRO);
    // Above the limit on purpose: 300 is cut to 255 in the edit as well as in the record.
    Get<dui::CEditUI>(Name("edit_loop_time"))->SetText(QStringLiteral("300"));
    Manager().SendNotify(Control("edit_loop_time"), QLatin1String(dui::DUI_MSGTYPE_KILLFOCUS));
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_loop_time"))->GetText(), "255");
    EXPECT_EQ(Key(4, [](const auto& k) { return k.loopCount; }), 255);
    EXPECT_EQ(Requests(REQ_APPLY), 3u);

    // Selecting the slot again shows the bound macro.
    ASSERT_TRUE(OpenSlot(1));
    ASSERT_TRUE(OpenSlot(5));
    // The record says "games", so finding item 0, "Games", again depends on the comparison without
    // case.
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_TRUE(Selected("option_repeat_mode_", 3));
    EXPECT_FALSE(Get<dui::CCheckBoxUI>(Name("check_left_macro"))->GetCheck());

    // A list refreshed on its own leaves no row that binds what it does not show.
    subPage->RefreshMacroDirectories(library);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(KeysPageTest, LeftClickMacroExtrasFollowTheModel) {
    // Reads the working copy, because in this test no macro is bound and the profile does not
    // change.
    const auto edited = [this](auto field) { return subPage->Edited(field); };
    OpenKeys(4);
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 5)));
    EXPECT_FALSE(Shown("btn_macro_color"));
    ASSERT_TRUE(Click(Name("check_left_macro")));
    ASSERT_TRUE(Shown("btn_macro_color")) << "model 4 shows the colour with the box";

    const QRect place = Control("btn_macro_color")->GetPos();
    QRect pickerRect;
    // The step has to be ready before the colour button is clicked, as the picker is modal. Its
    // rectangle is taken inside the step, while the window still exists.
    RunSteps({{QStringLiteral("ColorPallet"), [&](dui::CPaintManagerUI& pm) {
                   pickerRect = dui::CWindowWnd::FromHWND(pm.GetPaintWindow())->GetWindowRect();
                   dui::driver::Click(pm, QStringLiteral("mouse_dpi_color_11"));
                   dui::driver::Click(pm, QStringLiteral("confirm_btn"));
               }}});
    ASSERT_TRUE(Click(Name("btn_macro_color")));
    const QRect main = window->GetWindowRect();
    // The picker opens directly below the button and 200 pixels to the left of its left edge. The
    // button's place is relative to the window, so the window's corner is added.
    EXPECT_EQ(pickerRect.topLeft(),
              QPoint(main.left() + place.left() - 200, main.top() + place.top() + place.height()));
    EXPECT_EQ(edited([](const auto& k) { return k.macroColor; }), (Colour{255, 0, 0, 0}));
    // The chosen colour, with 255 in its first component, appears on the button as opaque red.
    EXPECT_EQ(Control("btn_macro_color")->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Requests(REQ_APPLY), 0u) << "no macro is bound yet";
    ASSERT_TRUE(Click(Name("check_left_macro")));
    EXPECT_FALSE(Shown("btn_macro_color"));

    OpenKeys(2);
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 5)));
    EXPECT_EQ(Control("btn_macro_color")->GetBkColor(), 0xFFFFFFFFu);
    // On model 2 the colour is ready beforehand, but the row of extras stays hidden until the left
    // click box is checked.
    EXPECT_FALSE(Shown("hor_left_macro"));
    ASSERT_TRUE(Click(Name("check_left_macro")));
    EXPECT_TRUE(Shown("hor_left_macro"));
    ASSERT_TRUE(Click(Name("check_left_macro_buzz")));
    EXPECT_EQ(edited([](const auto& k) { return k.leftMacroVibration; }), 1);
    ASSERT_TRUE(dui::driver::GrabToPng(
        *window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/keys_page_2_macro.png")));
}

TEST_F(KeysPageTest, HookedKeysAreAssignedWhileTheKeyEditHasTheFocus) {
    // Hook messages carry virtual key codes, while the slot stores HID usages: F1 is 0x70 in the
    // first and 0x3A in the second.
    constexpr win::WPARAM kF1 = 0x70;
    constexpr win::WPARAM kNoKey = 0x07;
    OpenKeys(9);
    CaptureFlags& flags = *subPage->captureFlags;
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 2)));
    // Makes the first of the requests counted below and leaves Ctrl in the record, which the
    // captured key must keep.
    ASSERT_TRUE(Click(Numbered("check_keyboard_", 1)));
    ASSERT_TRUE(Click(Name("edit_keyboard")));
    // The focus in the edit turns capture on; this byte decides whether hooked keys reach the
    // slot.
    EXPECT_EQ(flags.bytes[24], 1);

    // A press and a release: two applies.
    Post(hook::WM_HOOK_INPUT, kF1, 0);
    Post(hook::WM_HOOK_INPUT, kF1, 1);
    QCoreApplication::processEvents();
    Key(4, [](const auto& k) {
        EXPECT_EQ(k.functionCode, FN_KEYBOARD_KEY);
        EXPECT_EQ(k.functionGroup, FN_GROUP_KEYBOARD);
        EXPECT_EQ(k.usage, 0x3A);
        EXPECT_EQ(k.modifiers, KEY_MOD_CTRL);
    });
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_keyboard"))->GetText(), Text("key_F1"));
    EXPECT_EQ(SlotOption(5)->GetText(), Text("keyboard_ctrl_text") + "+" + Text("key_F1"));
    // One request for the Ctrl box, one for the press and one for the release.
    EXPECT_EQ(Requests(REQ_KEY_MAP), 3u);

    // A code without a usage is not ignored: it clears the key, storing usage 0 and emptying the
    // edit.
    Post(hook::WM_HOOK_INPUT, kNoKey, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Key(4, [](const auto& k) { return k.usage; }), 0);
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_keyboard"))->GetText(), QString());

    // Once the edit loses the focus, another model's captured keys do not reach this slot.
    Manager().SendNotify(Control("edit_keyboard"), QLatin1String(dui::DUI_MSGTYPE_KILLFOCUS));
    EXPECT_EQ(flags.bytes[24], 0);
    // Byte 21 stands for a capture elsewhere. The hook message still arrives at the window, but
    // this page must look at its own byte alone.
    flags.bytes[21] = 1;
    const std::size_t before = Requests(REQ_KEY_MAP);
    Post(hook::WM_HOOK_INPUT, kF1, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Key(4, [](const auto& k) { return k.usage; }), 0);
    EXPECT_EQ(Requests(REQ_KEY_MAP), before);

    // Another tab ends capture and clears every byte.
    ASSERT_TRUE(Click(Name("edit_keyboard")));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 1)));
    EXPECT_EQ(flags.bytes[24], 0);
    EXPECT_EQ(flags.bytes[21], 0);
}

// The desktop's keyboard on a private X server: a change of its layout relabels the open pages.
TEST_F(KeysPageTest, KeyNamesFollowTheDesktopsLayout) {
    if (!DesktopLayout::Installed())
        GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
    DesktopLayout desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();

    OpenKeys(9);
    ASSERT_TRUE(OpenSlot(5));
    ASSERT_TRUE(Click(Numbered("option_key_function_", 2)));
    ASSERT_TRUE(Click(Name("edit_keyboard")));
    Post(hook::WM_HOOK_INPUT, 'Q', 0);
    QCoreApplication::processEvents();
    // The usage names a position on the keyboard, not a letter: 0x14 is the key that is Q on a US
    // layout.
    EXPECT_EQ(Key(4, [](const auto& k) { return k.usage; }), 0x14);
    EXPECT_EQ(SlotOption(5)->GetText(), "Q");

    ASSERT_TRUE(desktop.Switch(QStringLiteral("fr")));
    // The change comes from the X server as an event at an unknown time. The loop handles events
    // in waits of up to 50 ms and gives up after ten real seconds, so the checks below fail
    // instead of hanging.
    const QDeadlineTimer deadline(10000);
    while (SlotOption(5)->GetText() == u"Q" && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(SlotOption(5)->GetText(), "A") << "usage 0x14 is the A key of AZERTY";
    EXPECT_EQ(Get<dui::CEditUI>(Name("edit_keyboard"))->GetText(), "A");
    EXPECT_EQ(Key(4, [](const auto& k) { return k.usage; }), 0x14) << "the key keeps its place";
}

TEST_F(KeysPageTest, AMarkedRowIsScrolledIntoView) {
    OpenKeys(9);
    // Two slots with functions far apart in the same list: row 18, the last, and row 3 near the
    // top.
    Key(4, [](auto& k) {
        k.functionCode = FN_MY_COMPUTER;
        k.functionGroup = FN_GROUP_MEDIA;
    });
    Key(5, [](auto& k) {
        k.functionCode = FN_MEDIA_STOP;
        k.functionGroup = FN_GROUP_MEDIA;
    });
    ASSERT_TRUE(OpenSlot(5));
    dui::driver::Layout(Manager());
    auto* list = Get<dui::CContainerUI>(Name("ver_multimedia_command"));
    dui::CControlUI* last = Find(Numbered("option_multimedia_", 18));
    // If the rows all fitted, nothing would scroll and the checks below would prove nothing.
    ASSERT_GT(list->GetScrollRange(), 0) << "the list must be longer than its view";
    EXPECT_TRUE(Selected("option_multimedia_", 18));
    // The list scrolls just far enough for the last row to end at its lower edge.
    EXPECT_EQ(last->GetPos().bottom(), list->GetPos().bottom());

    ASSERT_TRUE(OpenSlot(6));
    dui::driver::Layout(Manager());
    // Opening slot 6 has to scroll back up, as the list still stood at its end for slot 5.
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_TRUE(Selected("option_multimedia_", 3));
    ASSERT_TRUE(
        dui::driver::GrabToPng(*window, QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/keys_page_9.png")));
}

} // namespace
} // namespace velqor::test
