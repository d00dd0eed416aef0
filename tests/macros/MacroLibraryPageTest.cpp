/*
 * The tests manage folders and macros through the page's buttons, menus and dialogs, then compare
 * the library's record order, the visible lists and the stored file. The library is one flat list
 * in which directory records and macro records have the same size, so indices and file sizes can
 * be worked out from the record count. Stored folders and profiles must be in place before
 * OpenMacroPage. Dialog answers are queued with RunSteps before the click or menu command that
 * needs them, and effects on the button page or the profile are read after the event loop has run.
 */
#include "macros/MacroPageFixture.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileStorage.h"
#include "ui/controls/ListView.h"

namespace velqor::test {
namespace {

class MacroLibraryPageTest : public MacroPageTest {
protected:
    // The default names the page is expected to propose: T(1) is the translated folder text
    // followed by "_1", and U(1) the same for a macro. Building them from the translation keeps
    // the tests independent of the language.
    QString T(int k) const { return Text("macro_1_text") + QStringLiteral("_%1").arg(k); }
    QString U(int k) const { return Text("macro_19_text") + QStringLiteral("_%1").arg(k); }
    static std::u16string S(const QString& text) { return text.toStdU16String(); }
    // Each record as "directory/name" ("directory/" for a directory record).
    std::vector<std::u16string> Records() {
        std::vector<std::u16string> records;
        for (const auto& entry : Library())
            records.push_back(std::u16string(entry->Directory()) + u"/" +
                              std::u16string(entry->Name()));
        return records;
    }
    // Read from the list control and not from the library, so a list that was not rebuilt after a
    // change shows up as a difference.
    QStringList MacroRows() {
        QStringList rows;
        auto* list = Get<CListViewUI>(Name("macro_list"));
        for (int i = 0; i < list->GetCount(); ++i)
            rows << dynamic_cast<CListItemUI*>(list->GetItemAt(i))->ItemName();
        return rows;
    }
    // Empty when no macro is open.
    QString OpenName() {
        const MacroEntry* open = Macros().openMacro;
        return open ? QString::fromStdU16String(std::u16string(open->Name())) : QString();
    }
    // The slot counts from 0. The names are kept as bare pointers, so they must outlive the call;
    // string literals do.
    struct Bound {
        std::size_t slot;
        const char16_t* directory;
        const char16_t* name;
    };
    // "pro.data" of one profile whose slots are bound to the macros.
    void StoreBoundProfile(const std::vector<Bound>& bindings) {
        // Only the function code and the two names are overwritten in the default profile. The
        // macro's index and steps are not filled in here, so the names are what ties a slot to its
        // macro.
        ProfileList profiles;
        ProfileFileHeader header(Descriptor());
        ProfileRecord& record = CreateDefaultProfile(Descriptor(), profiles, u"Profile");
        record.Visit([&](auto& p) {
            for (const Bound& b : bindings) {
                p.keys[b.slot].functionCode = FN_MACRO;
                SetText(p.keys[b.slot].macroDirectory, b.directory);
                SetText(p.keys[b.slot].macroName, b.name);
            }
        });
        ASSERT_TRUE(SaveProfileData(Descriptor(), DataFolder(), profiles, header));
    }
    // Takes a new copy of the profile on each call, so calls before and after an action can be
    // compared.
    std::uint8_t SlotCode(int slot) {
        return Page().ProfileCopy(0)->Visit(
            [slot](const auto& p) { return p.keys[static_cast<std::size_t>(slot)].functionCode; });
    }
};

TEST_F(MacroLibraryPageTest, AddingFoldersAndMacrosGivesThemFreeDefaultNames) {
    model = 9;
    MacroPageUI& page = OpenMacroPage(9);
    ASSERT_TRUE(Click(Name("btn_add_macro_dir")));
    EXPECT_EQ(Records(), (std::vector{S(T(1)) + u"/", S(T(1)) + u"/" + S(U(1))}));
    // The macro that comes with a new folder starts with a loop count of 1 here, whereas one added
    // later with btn_add_macro starts with 0.
    EXPECT_EQ(Library()[1]->LoopCount(), 1);
    // The directory and its macro take one record of 3896 bytes each, 7792 in all.
    EXPECT_EQ(StoredMacros().size(), 2 * 3896);
    EXPECT_EQ(page.directoryNames, QStringList{T(1)});
    EXPECT_EQ(Get<dui::CComboUI>(Name("combo_macro_dir"))->GetCurSel(), 0);
    EXPECT_EQ(MacroRows(), QStringList{U(1)});
    EXPECT_EQ(OpenName(), U(1));
    // The button page lists the new directory once the page has the message.
    QCoreApplication::processEvents();
    EXPECT_EQ(Get<KeysPageUI>(Name("keys"))->directoryNames, QStringList{T(1)});

    // The proposal counts the rows and numbers a taken name, ignoring case.
    ASSERT_TRUE(Click(Name("btn_add_macro")));
    EXPECT_EQ(OpenName(), U(2));
    ASSERT_TRUE(Click(Name("btn_add_macro")));
    EXPECT_EQ(OpenName(), U(3));
    // This sets up a clash. Deleting U(3) leaves two rows, and the second is renamed to U(3) in
    // lower case. Two rows make U(3) the next proposal, which is taken when case is ignored, so
    // "_1" is appended.
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro")));
    RunSteps(EnterName(U(3).toLower()));
    Menu("macro_rename");
    ASSERT_TRUE(Click(Name("btn_add_macro")));
    EXPECT_EQ(OpenName(), U(3) + "_1");
    EXPECT_EQ(Library().back()->LoopCount(), 0);
    EXPECT_EQ(MacroRows(), (QStringList{U(1), U(3).toLower(), U(3) + "_1"}));

    // A folder counts folders: with one present the candidate is T_2, which is taken.
    RunSteps(EnterName(T(2).toUpper()));
    Menu("macro_dir_rename");
    ASSERT_TRUE(Click(Name("btn_add_macro_dir")));
    EXPECT_EQ(page.directoryNames, (QStringList{T(2).toUpper(), T(2) + "_1"}));
    EXPECT_EQ(page.currentDirectory, 1);
}

TEST_F(MacroLibraryPageTest, AddingAMacroWithoutAFolderMakesOne) {
    model = 11;
    MacroPageUI& page = OpenMacroPage(11);
    ASSERT_TRUE(Click(Name("btn_add_macro")));
    EXPECT_EQ(Records(), (std::vector{S(T(1)) + u"/", S(T(1)) + u"/" + S(U(1))}));
    EXPECT_EQ(Library()[1]->LoopCount(), 0);
    // Records of model 11 are 4816 bytes long, again one for the directory and one for the macro.
    EXPECT_EQ(StoredMacros().size(), 2 * 4816);
    EXPECT_EQ(page.currentDirectory, 0);
    EXPECT_EQ(OpenName(), U(1));
}

TEST_F(MacroLibraryPageTest, DeletingAMacroRenumbersTheRowsAndOpensTheNext) {
    model = 9;
    StoreDirectory(u"A", {{u"one", {}}, {u"two", {}}});
    StoreDirectory(u"B", {{u"other", {}}});
    // "A" is stored a second time behind "B", so its macros do not lie together. The records are
    // A, one, two, B, other, A, three, with "three" at index 6, yet the page lists all three
    // macros in one folder.
    StoreDirectory(u"A", {{u"three", {}}});
    OpenMacroPage(9);
    OpenMacro(0, 1);
    EXPECT_EQ(OpenName(), "two");

    // Refusing the confirmation must leave the rows as they were.
    RunSteps({Press("btn_cancel", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro")));
    EXPECT_EQ(MacroRows(), (QStringList{"one", "two", "three"}));

    const QByteArray before = StoredMacros();
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro")));
    EXPECT_EQ(MacroRows(), (QStringList{"one", "three"}));
    EXPECT_EQ(OpenName(), "three");
    // These are library indices for the rows. Removing "two" at index 2 moves "three" from 6 to 5,
    // and an index not brought up to date would open the wrong record.
    EXPECT_EQ(Macros().listedMacros, (std::vector<int>{1, 5}));
    EXPECT_EQ(StoredMacros().size(), before.size() - 3896);
    // The names carry the row number, so they have to close the gap after a deletion: the row that
    // was 2 is now 1.
    auto* rows = Get<CListViewUI>(Name("macro_list"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dynamic_cast<CListItemUI*>(rows->GetItemAt(i))->RowName(),
                  QStringLiteral("ms_9_btn_macro_item_%1").arg(i));

    // The last one of several: the new last opens; the only one: nothing is open.
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro")));
    EXPECT_EQ(OpenName(), "one");
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro")));
    EXPECT_TRUE(MacroRows().isEmpty());
    EXPECT_EQ(Macros().openMacro, nullptr);
    // Deleting the last macro leaves its folder in place, including both directory records of "A".
    EXPECT_EQ(Records(), (std::vector<std::u16string>{u"A/", u"B/", u"B/other", u"A/"}));
}

TEST_F(MacroLibraryPageTest, DeletingAFolderTakesAllItsRecordsWhereverTheyLie) {
    model = 9;
    StoreDirectory(u"A", {{u"one", {}}});
    StoreDirectory(u"B", {{u"other", {}}});
    // "a" differs from "A" only in case and lies behind "B". Its records count as part of the same
    // folder and go with it.
    StoreDirectory(u"a", {{u"late", {}}}, false);
    StoreDirectory(u"C", {});
    MacroPageUI& page = OpenMacroPage(9);
    OpenMacro(0, 0);
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro_dir")));
    EXPECT_EQ(Records(), (std::vector<std::u16string>{u"B/", u"B/other", u"C/"}));
    EXPECT_EQ(page.directoryNames, (QStringList{"B", "C"}));
    // The index stays 0, but "B" has moved into it. Its macros are listed without one being
    // opened.
    EXPECT_EQ(page.currentDirectory, 0);
    EXPECT_EQ(MacroRows(), QStringList{"other"});
    EXPECT_EQ(page.openMacro, nullptr);

    // The last folder: the one before it becomes current; the only one: nothing is left.
    ASSERT_TRUE(dui::driver::ChooseComboItem(Manager(), Name("combo_macro_dir"), 1));
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro_dir")));
    EXPECT_EQ(page.currentDirectory, 0);
    EXPECT_EQ(MacroRows(), QStringList{"other"});
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(Click(Name("btn_del_macro_dir")));
    EXPECT_EQ(page.currentDirectory, -1);
    EXPECT_TRUE(MacroRows().isEmpty());
    EXPECT_FALSE(Control("tab_edit_action")->IsVisible());
    EXPECT_EQ(StoredMacros().size(), 0);
}

TEST_F(MacroLibraryPageTest, RenamesKeepNamesUniqueInTheirScope) {
    model = 9;
    StoreDirectory(u"FPS", {{u"Combo", {}}, {u"Heal", {}}});
    StoreDirectory(u"RPG", {{u"Spin", {}}});
    MacroPageUI& page = OpenMacroPage(9);
    OpenMacro(0, 0);

    // A folder: its own name in another case changes nothing; a name in use is refused.
    const QByteArray before = StoredMacros();
    RunSteps(EnterName("fps"));
    Menu("macro_dir_rename");
    EXPECT_EQ(StoredMacros(), before);
    QString warning;
    // The order follows the dialogs: the name is entered, the warning answered, and then the name
    // dialog, which a refusal leaves open, is cancelled.
    std::vector<Step> steps = EnterName("rpg");
    steps.push_back(Warning(&warning));
    steps.push_back(Press("btn_cancel", "edit_name"));
    RunSteps(steps);
    Menu("macro_dir_rename");
    EXPECT_EQ(warning, Text("warn_name_2_text"));
    RunSteps(EnterName("Shooters"));
    Menu("macro_dir_rename");
    // Each macro record carries its folder's name, so the new name has to reach the directory
    // record and both macros, while the records of "RPG" stay untouched.
    EXPECT_EQ(Records(), (std::vector<std::u16string>{u"Shooters/", u"Shooters/Combo",
                                                      u"Shooters/Heal", u"RPG/", u"RPG/Spin"}));
    EXPECT_EQ(page.directoryNames.front(), "Shooters");
    EXPECT_EQ(Get<dui::CComboUI>(Name("combo_macro_dir"))->GetItemAt(0)->GetText(), "Shooters");

    // A macro: a name of its folder is refused, one of another folder is not.
    warning.clear();
    // "HEAL" clashes with "Heal" of the same folder because case is ignored. "Spin", used further
    // down, exists only in "RPG" and is accepted.
    steps = EnterName("HEAL");
    steps.push_back(Warning(&warning));
    steps.push_back(Press("btn_cancel", "edit_name"));
    RunSteps(steps);
    Menu("macro_rename");
    EXPECT_EQ(warning, Text("warn_name_1_text"));
    RunSteps(EnterName("Spin"));
    Menu("macro_rename");
    EXPECT_EQ(OpenName(), "Spin");
    EXPECT_EQ(MacroRows(), (QStringList{"Spin", "Heal"}));
    MacroLibrary reread;
    LoadMacroData(Descriptor(), DataFolder(), reread);
    EXPECT_EQ(reread[1]->Name(), u"Spin");
}

// The folder menu and the selected row's menu open from their buttons and reach the page.
TEST_F(MacroLibraryPageTest, TheTwoMenusOpenAndTheirItemsAct) {
    model = 9;
    StoreDirectory(u"FPS", {{u"Combo", {}}, {u"Heal", {}}});
    OpenMacroPage(9);
    OpenMacro(0, 1);
    // Gives null when no menu is open or the open one lacks the item, which tells the folder menu
    // from the row menu. The layout is done before returning so that the items have positions to
    // click on.
    const auto menuWith = [this](const char* item) -> dui::CPaintManagerUI* {
        dui::CMenuWnd* menu = Macros().popupMenu.get();
        if (!menu || !menu->GetPaintManager()->FindControl(Name(item)))
            return nullptr;
        dui::driver::Layout(*menu->GetPaintManager());
        return menu->GetPaintManager();
    };
    // Nothing closes the first menu before the second click, and the button must still end with a
    // usable folder menu.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_TRUE(Click(Name("btn_macro_dir_menu")));
        ASSERT_NE(menuWith("macro_dir_export"), nullptr);
    }
    RunSteps(EnterName("Shooters"));
    ASSERT_TRUE(dui::driver::Click(*menuWith("macro_dir_rename"), Name("macro_dir_rename")));
    QCoreApplication::processEvents();
    EXPECT_EQ(Macros().directoryNames, QStringList{"Shooters"});

    // The edit button sits on the selected row only.
    ASSERT_TRUE(Click(QStringLiteral("ms_9_btn_macro_item_1")));
    QCoreApplication::processEvents();
    dui::CPaintManagerUI* menu = menuWith("macro_delete");
    ASSERT_NE(menu, nullptr);
    RunSteps({Press("btn_ok", "warning")});
    ASSERT_TRUE(dui::driver::Click(*menu, Name("macro_delete")));
    QCoreApplication::processEvents();
    EXPECT_EQ(MacroRows(), QStringList{"Combo"});
}

TEST_F(MacroLibraryPageTest, ButtonsFollowADeletedOrRenamedMacroInTheProfile) {
    model = 9;
    StoreDirectory(u"FPS", {{u"Combo", {Key(0x04, ACTION_PRESS, 5)}}, {u"Heal", {}}});
    // Slot 3 names its macro in another case than the library does and still counts as bound to
    // "Heal".
    StoreBoundProfile({{3, u"fps", u"HEAL"}, {5, u"FPS", u"Combo"}});
    OpenMacroPage(9);
    EXPECT_EQ(SlotCode(3), FN_MACRO);
    EXPECT_EQ(SlotCode(5), FN_MACRO);
    const auto steps = [this](std::size_t slot) {
        return Page().ProfileCopy(0)->Visit(
            [slot](const auto& p) { return p.keys[slot].actionCount; });
    };

    // Editing a bound macro carries its steps into the button.
    EXPECT_EQ(steps(3), 0);
    OpenMacro(0, 1);
    // "Heal" has no steps, so the move becomes its only one. The count in slot 3 goes from 0 to 1
    // once the macro is saved.
    ASSERT_TRUE(Click(Name("btn_move")));
    ASSERT_TRUE(Click(Name("btn_save_macro")));
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(3), 1);

    // A new name unbinds: the slot gets its default.
    RunSteps(EnterName("Cure"));
    Menu("macro_rename");
    QCoreApplication::processEvents();
    // The binding goes by name, so "Cure" no longer matches slot 3, which falls back to the
    // model's default function. Slot 5 is bound to "Combo" and is not affected.
    EXPECT_EQ(SlotCode(3), Descriptor().defaults.keyFunctions[3]);
    EXPECT_EQ(SlotCode(5), FN_MACRO);

    // So does a deletion, in "pro.data" too; the index of a later macro follows.
    OpenMacro(0, 0);
    RunSteps({Press("btn_ok", "warning")});
    Menu("macro_delete");
    QCoreApplication::processEvents();
    EXPECT_EQ(Records(), (std::vector<std::u16string>{u"FPS/", u"FPS/Cure"}));
    EXPECT_EQ(SlotCode(5), Descriptor().defaults.keyFunctions[5]);
    EXPECT_EQ(Page().ProfileCopy(0)->Visit([](const auto& p) { return p.keys[5].macroIndex; }), -1);
    // After the restart the profile comes from disk, which shows that both slots were stored with
    // their defaults and not just changed in memory.
    Restart();
    EXPECT_EQ(SlotCode(3), Descriptor().defaults.keyFunctions[3]);
    EXPECT_EQ(SlotCode(5), Descriptor().defaults.keyFunctions[5]);
}

TEST_F(MacroLibraryPageTest, ExchangeFilesRoundTripThroughThePage) {
    model = 9;
    StoreDirectory(u"FPS", {{u"Combo", {Key(0x04, ACTION_PRESS, 5), Move(3, -4, 7)}},
                            {u"Heal", {Key(0x05, ACTION_RELEASE, 9)}}});
    MacroPageUI& page = OpenMacroPage(9);
    OpenMacro(0, 0);

    // The path set here answers the page's next file dialogs, first for the export and then for
    // the import of the same file.
    chosenFile = data.filePath(QStringLiteral("FPS.mdats"));
    Menu("macro_dir_export");
    EXPECT_EQ(lastRequest.defaultExtension, "mdats");
    QFile exported(chosenFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // "FPS" is the only folder, so its export equals the whole stored library: three records,
    // 11688 bytes.
    EXPECT_EQ(exported.readAll(), StoredMacros());

    Menu("macro_dir_import");
    EXPECT_EQ(page.directoryNames, (QStringList{"FPS", "FPS_1"}));
    EXPECT_EQ(page.currentDirectory, 1);
    EXPECT_EQ(MacroRows(), (QStringList{"Combo", "Heal"}));
    ASSERT_EQ(Library().size(), 6u);
    // The import appends a directory and two macros behind the first three records, so record i
    // and its copy are i and i + 3.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Library()[i + 3]->Directory(), u"FPS_1");
        // Everything after the directory field is the same.
        EXPECT_EQ(0, std::memcmp(Library()[i]->Bytes().data() + 100,
                                 Library()[i + 3]->Bytes().data() + 100, 3896 - 100));
    }

    // One macro out and back into the current folder, under a free name.
    OpenMacro(1, 0);
    chosenFile = data.filePath(QStringLiteral("Combo.macro"));
    Menu("macro_export");
    ASSERT_TRUE(Click(Name("btn_import_macro")));
    EXPECT_EQ(MacroRows(), (QStringList{"Combo", "Heal", "Combo_1"}));
    EXPECT_EQ(OpenName(), "Combo_1");
    // Index 4 is "Combo" in "FPS_1", behind the three old records and the new directory. The
    // comparison starts at byte 200, past the folder and macro names, because the copy is called
    // "Combo_1".
    EXPECT_EQ(0, std::memcmp(Library()[4]->Bytes().data() + 200,
                             Library().back()->Bytes().data() + 200, 3896 - 200));

    // A file of the wrong size is refused and nothing stored changes.
    const QByteArray stored = StoredMacros();
    // One byte more than a record is neither a single macro nor a whole number of records, so the
    // same file serves to test both imports. It is closed first so that its bytes are on disk when
    // the page reads it.
    QFile wrong(data.filePath(QStringLiteral("bad.macro")));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write(QByteArray(3896 + 1, '\x01'));
    wrong.close();
    chosenFile = wrong.fileName();
    ASSERT_TRUE(Click(Name("btn_import_macro")));
    Menu("macro_dir_import");
    EXPECT_EQ(StoredMacros(), stored);
    EXPECT_EQ(MacroRows().size(), 3);
    EXPECT_EQ(page.directoryNames.size(), 2);
}

} // namespace
} // namespace velqor::test
