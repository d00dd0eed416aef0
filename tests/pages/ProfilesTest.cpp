/*
 * Drives the profile panel, the profile menu and the name dialog of a device page, and checks the
 * outcome in the page's profile list, in the stored profile file and in the reports an emulated
 * mouse receives. Dialogs hold up the click or menu command that opens them, so a test queues its
 * answers with RunSteps first and checks the result straight after. Profile indexes start at 0
 * with the profile that is there from the beginning. Where a change has to last, the test calls
 * Restart and compares again.
 */
#include "link/DeviceLink.h"
#include "model/ProfileRecord.h"
#include "pages/PageFixture.h"
#include "ui/controls/ListView.h"

#include <cstring>

namespace velqor::test {
namespace {

using Steps = std::vector<PageTest::Step>;

// The first script is taken by value so that it can be extended and returned. The second is
// appended, so nested calls read in the order in which the steps run.
Steps Then(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(PageTest, AddCopyRenameAndDeleteAreKeptAcrossARestart) {
    OpenPage(9);
    const QString first = Names().value(0);
    ASSERT_EQ(Names().size(), 1);
    auto* list = dynamic_cast<CListViewUI*>(Control("list_profile"));
    ASSERT_NE(list, nullptr);

    // The script has to be queued before the click, because the click comes back only once the
    // dialog has been answered; steps queued afterwards would come too late.
    RunSteps(EnterName(QStringLiteral("Work")));
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile")));
    EXPECT_EQ(Names(), QStringList({first, "Work"}));
    EXPECT_EQ(Page().CurrentIndex(), 1);
    EXPECT_EQ(list->SelectedRow(), 1);

    // The copy takes the name of the current profile with a number added, so Work gives Work_1,
    // and becomes the current profile itself.
    Menu("profile_copy");
    EXPECT_EQ(Names(), QStringList({first, "Work", "Work_1"}));
    EXPECT_EQ(Page().CurrentIndex(), 2);
    // The expected record is the source profile with only its name changed, so a setting lost in
    // copying makes the comparison fail.
    EXPECT_EQ(*Page().ProfileCopy(2), [&] {
        auto copy = Page().ProfileCopy(1);
        copy->SetName(u"Work_1");
        return *copy;
    }());

    RunSteps(EnterName(QStringLiteral("Play")));
    Menu("profile_rename");
    EXPECT_EQ(Names(), QStringList({first, "Work", "Play"}));
    EXPECT_EQ(dynamic_cast<CListItemUI*>(list->GetItemAt(2))->ItemName(), "Play");

    // Deleting the middle profile renumbers the rows behind it.
    Page().SelectProfile(1);
    RunSteps({Press("btn_ok", "warning")});
    Menu("profile_delete");
    EXPECT_EQ(Names(), QStringList({first, "Play"}));
    EXPECT_EQ(Page().CurrentIndex(), 1);
    // Row names carry the index. Play was at index 2 until the delete, so its row has to go from
    // btn_profile_item_2 to btn_profile_item_1.
    EXPECT_EQ(dynamic_cast<CListItemUI*>(list->GetItemAt(1))->RowName(),
              Name("btn_profile_item_1"));

    // The new window has only the data folder to go by, so both the names and the current index
    // must have been stored.
    Restart();
    EXPECT_EQ(Names(), QStringList({first, "Play"}));
    EXPECT_EQ(Page().CurrentIndex(), 1);
}

TEST_F(PageTest, TheNameDialogRefusesEmptyAndUsedNamesAndTakesNinetyNineCharacters) {
    OpenPage(9);
    RunSteps(EnterName(QStringLiteral("Work")));
    ClickInPanel(Name("btn_add_profile"));

    QString empty, used, own;
    // One click on the add button serves three attempts. OK on the untouched field brings the
    // first warning, "work" brings the second because Work exists and case is ignored, and the
    // third name is accepted. Of its 120 characters 99 are kept; the rest are dropped without a
    // warning.
    RunSteps(Then(Then({Press("btn_ok", "edit_name"), Warning(&empty)},
                       Then(EnterName(QStringLiteral("work")), {Warning(&used)})),
                  {TypeName(QString(120, u'x')), Press("btn_ok", "edit_name")}));
    ClickInPanel(Name("btn_add_profile"));
    EXPECT_EQ(empty, Text("warn_name_1_text"));
    EXPECT_EQ(used, Text("warn_name_2_text"));
    EXPECT_EQ(Names().value(2), QString(99, u'x'));

    // Renaming to the profile's own name in another case is refused too; cancel keeps it.
    RunSteps(Then(EnterName(QString(99, u'X')), {Warning(&own), Press("btn_cancel", "edit_name")}));
    Menu("profile_rename");
    EXPECT_EQ(own, Text("warn_name_2_text"));
    EXPECT_EQ(Names().value(2), QString(99, u'x'));

    // Blanks only are a name.
    RunSteps(EnterName(QStringLiteral("   ")));
    Menu("profile_rename");
    EXPECT_EQ(Names().value(2), "   ");
    // The three are the first profile, Work and the renamed one. The blanks must come back from
    // the file untrimmed.
    EXPECT_EQ(Restart().ProfileCount(), 3);
    EXPECT_EQ(Names().value(2), "   ");
}

TEST_F(PageTest, TheFirstProfileCannotBeDeleted) {
    OpenPage(9);
    // Read before the test changes anything, so the last check shows that the file has content as
    // soon as the page has been opened.
    const QByteArray stored = StoredProfiles();
    QString message;
    RunSteps({Warning(&message)});
    ASSERT_TRUE(ClickInPanel(Name("btn_del_profile")));
    EXPECT_EQ(message, Text("first_profile_text"));
    EXPECT_EQ(Page().ProfileCount(), 1);

    // With a second profile added and current, the same button leads to a question that can be
    // cancelled.
    RunSteps(EnterName(QStringLiteral("Work")));
    ClickInPanel(Name("btn_add_profile"));
    RunSteps({Press("btn_cancel", "warning")});
    ClickInPanel(Name("btn_del_profile"));
    EXPECT_EQ(Page().ProfileCount(), 2) << "a cancelled delete keeps the profile";
    EXPECT_FALSE(stored.isEmpty());
}

TEST_F(PageTest, ExportAndImportRoundTripAndRefuseWrongSizes) {
    OpenPage(11);
    const std::size_t size = Model(11).recordSize;
    chosenFile = data.filePath(QStringLiteral("mine.pro"));
    Menu("profile_export");
    EXPECT_TRUE(lastRequest.save);
    EXPECT_EQ(lastRequest.defaultExtension, "pro");
    QFile exported(chosenFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    // The exported file is the bare record: exactly recordSize bytes, equal to the profile in
    // memory, with nothing before or after it.
    ASSERT_EQ(static_cast<std::size_t>(bytes.size()), size);
    const auto current = Page().ProfileCopy(0);
    EXPECT_EQ(0, std::memcmp(bytes.constData(), current->Bytes().data(), size));

    const QString first = Names().value(0);
    // The file holds the name of a profile that still exists, so each import has to find a free
    // one: the first gets _1, the second _2. The last import ends up current, at index 2.
    ASSERT_TRUE(ClickInPanel(Name("btn_import_profile")));
    ASSERT_TRUE(ClickInPanel(Name("btn_import_profile")));
    EXPECT_FALSE(lastRequest.save);
    EXPECT_EQ(Names(), QStringList({first, first + "_1", first + "_2"}));
    EXPECT_EQ(Page().CurrentIndex(), 2);

    // The stored bytes are read after a restart here and again after one at the end, so that both
    // readings are taken in the same state.
    Restart();
    const QByteArray stored = StoredProfiles();
    // The sizes are one byte short, one byte over and zero. The contents of the first two are
    // otherwise those of a good file, so the size alone has to cause the refusal.
    const QByteArray refused[] = {bytes.left(qsizetype(size) - 1), bytes + QByteArray(1, '\0'),
                                  QByteArray()};
    for (const QByteArray& content : refused) {
        QFile bad(data.filePath(QStringLiteral("bad.pro")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(content);
        // Closing writes out what is still buffered, so the import finds the file at its full
        // size.
        bad.close();
        chosenFile = bad.fileName();
        QString message;
        RunSteps({Warning(&message)});
        ClickInPanel(Name("btn_import_profile"));
        EXPECT_EQ(message, Text("profile_import_refused_text")) << content.size();
        EXPECT_EQ(Page().ProfileCount(), 3) << content.size();
    }
    Restart();
    EXPECT_EQ(Names(), QStringList({first, first + "_1", first + "_2"}));
    EXPECT_EQ(StoredProfiles(), stored) << "a refused file changes nothing stored";
}

TEST_F(PageTest, ResetRestoresTheDefaultsKeepsTheNameAndClearsThePrograms) {
    OpenPage(9);
    RunSteps(EnterName(QStringLiteral("Work")));
    ClickInPanel(Name("btn_add_profile"));
    chosenFile = QStringLiteral("/usr/bin/Game");
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    EXPECT_TRUE(Control("btn_clear_profile_exe_1")->IsVisible());
    {
        auto changed = Page().ProfileCopy(1);
        // Control names count the slots from 1 and AppPath counts from 0, so btn_add_profile_exe_1
        // fills AppPath(0).
        EXPECT_EQ(changed->AppPath(0), u"/usr/bin/Game");
    }
    // The step is queued ahead of two clicks. Leaving the panel shows no warning, so the step
    // keeps waiting until the reset asks its question.
    RunSteps({Press("btn_ok", "warning")});
    Click(Name("btn_profile_back"));
    ASSERT_TRUE(Click(Name("btn_reset")));
    EXPECT_TRUE(Page().ProfileCopy(1)->AppPath(0).empty());
    EXPECT_EQ(Names().value(1), "Work");
    // The panel has been left by now, so the buttons are asked for their own visibility and not
    // for whether they can be seen on the screen.
    EXPECT_FALSE(Control("btn_clear_profile_exe_1")->IsOwnVisible()) << "the slots are redrawn";
    EXPECT_TRUE(Control("btn_add_profile_exe_1")->IsOwnVisible());

    Restart();
    EXPECT_TRUE(Page().ProfileCopy(1)->AppPath(0).empty()) << "saved with no mouse connected";
    EXPECT_EQ(Page().CurrentIndex(), 1);
}

// A profile the user switches to is written whole, even where it equals the one before.
TEST_F(PageTest, ASwitchedProfileReachesTheMouseWhole) {
    emulator::EmulatedCableMouse& mouse = PlugMouse(9);
    OpenPage(9);
    // Lets the first write finish, so that its reports can serve as the measure of a whole profile
    // for the two checks below.
    FinishRequests();
    const auto whole = mouse.TakenReports();
    ASSERT_FALSE(whole.empty()) << "the first apply after start-up";

    RunSteps(EnterName(QStringLiteral("Same")));
    const auto added = TakenWhile(mouse, [&] { ClickInPanel(Name("btn_add_profile")); });
    EXPECT_EQ(added, whole) << "a new profile with the defaults, as the first";

    auto* list = dynamic_cast<CListViewUI*>(Control("list_profile"));
    ASSERT_NE(list, nullptr);
    // Both profiles hold the defaults. Sending only the differences would send nothing here, so
    // equal reports prove a full write.
    const auto chosen = TakenWhile(mouse, [&] { list->SelectItem(0); });
    EXPECT_EQ(Page().CurrentIndex(), 0);
    EXPECT_EQ(chosen, whole) << "every section again, though none differs";
}

// Deleting the last profile makes the one before it current; deleting another, its successor.
TEST_F(PageTest, DeletingAProfileSelectsTheOneThatTakesItsPlace) {
    emulator::EmulatedCableMouse& mouse = PlugMouse(9);
    OpenPage(9);
    const QString first = Names().value(0);
    // Makes four profiles: the first, A, B and C at indexes 0 to 3, with C current.
    for (const char* name : {"A", "B", "C"}) {
        RunSteps(EnterName(QLatin1String(name)));
        ClickInPanel(Name("btn_add_profile"));
    }
    auto* list = dynamic_cast<CListViewUI*>(Control("list_profile"));
    ASSERT_NE(list, nullptr);
    {
        // B differs from the others, so that the mouse shows which profile it was given.
        const auto s = Page().Link()->Session().Lock();
        // Index 2 is B. The lambda is generic because Visit passes the record in its concrete
        // type, which depends on the model.
        s->profiles[2]->Visit([](auto& p) { p.dpiLevels[0] = 77; });
    }
    // The lock is released at the end of the block above; while it was held, a request that needs
    // the session could not finish.
    FinishRequests();

    struct Case {
        int current;
        QStringList after;
        int successor;
    };
    // The second case starts from what the first one left. Deleting index 3 of first, A, B, C
    // makes B current at 2; deleting index 1 of first, A, B moves B up to 1. B follows both times,
    // so its value 77 identifies the profile.
    const Case cases[] = {
        {3, {first, "A", "B"}, 2}, // the last: the one before it
        {1, {first, "B"}, 1},      // the next one moves up into its place
    };
    for (const Case& c : cases) {
        list->SelectItem(c.current);
        // Finishes the writes caused by the selection, so that they are not counted with those of
        // the delete.
        FinishRequests();
        RunSteps({Press("btn_ok", "warning")});
        const auto taken = TakenWhile(mouse, [&] { ClickInPanel(Name("btn_del_profile")); });
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(Page().CurrentIndex(), c.successor);
        EXPECT_EQ(list->SelectedRow(), c.successor);
        EXPECT_EQ(list->GetCurSel(), c.successor);
        EXPECT_FALSE(taken.empty()) << "the successor is written to the mouse";
        const auto current = Page().ProfileCopy(c.successor);
        current->Visit([&](auto& p) { EXPECT_EQ(p.dpiLevels[0], 77) << c.current; });
    }
}

} // namespace
} // namespace velqor::test
