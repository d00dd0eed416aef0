/*
 * Tests how programs are bound to profiles and how the page's watcher switches profile when a
 * bound program comes to the foreground. The first fixture installs a scripted foreground source,
 * so a test sets a path, advances the clock and reads the current profile index. The second
 * installs the real X11 source on a private server and activates windows there instead. Both
 * install a process-wide source and must take it out again before the object behind it is
 * destroyed.
 */
#include "pages/PageFixture.h"
#include "platform/win/ForegroundProgram.h"
#include "platform/win/TestXServer.h"
#include "ui/controls/ListView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace velqor::test {
namespace {

class TestForeground final : public win::ForegroundProgram {
public:
    // Counts the question even when there is no path to report, so queries shows how often the
    // watcher asked and not how often it got an answer.
    std::optional<win::ForegroundProcess> Process() override {
        ++queries;
        return path ? std::optional(win::ForegroundProcess{*path, {}}) : std::nullopt;
    }
    std::optional<QString> path;
    int queries = 0;
};

class AppBindingTest : public PageTest {
protected:
    AppBindingTest() { win::SetForegroundProgram(&foreground); }
    // Runs before the member foreground is destroyed and before the base fixture goes, so nothing
    // can ask a dead object while the page is torn down.
    ~AppBindingTest() override { win::SetForegroundProgram(nullptr); }

    // Slots count from 0 here but from 1 in the control names, so slot 0 clicks
    // btn_add_profile_exe_1. The path has to be set before the click that picks it up. A failed
    // ASSERT leaves only this helper, not the calling test.
    void Bind(int slot, const QString& path) {
        chosenFile = path;
        ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_%1").arg(slot + 1))) << slot;
    }
    TestForeground foreground;
};

TEST_F(AppBindingTest, NineProgramsBindToAProfileAndClearingMovesTheRestUp) {
    OpenPage(9);
    // Profile 0 takes no programs: the page offers a new profile instead.
    QString message;
    // The order of the steps is the order of the dialogs: first the warning about the default
    // profile, then the name of the new one. They are handed over before the click that raises
    // them.
    std::vector<Step> steps{Warning(&message)};
    for (Step& step : EnterName(QStringLiteral("Games")))
        steps.push_back(std::move(step));
    RunSteps(std::move(steps));
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    EXPECT_EQ(message, Text("default_profile_text"));
    ASSERT_EQ(Page().CurrentIndex(), 1);
    EXPECT_TRUE(Page().ProfileCopy(0)->AppPath(0).empty());

    for (int k = 0; k < kProgramSlots; ++k) {
        // The last slot has no successor whose row could be checked. For k = 0 the row looked at
        // is number 2, still hidden because slot 0 is not bound yet.
        if (k + 1 < kProgramSlots) {
            EXPECT_FALSE(Control(QStringLiteral("hor_profile_exe_%1").arg(k + 2))->IsOwnVisible())
                << "only the first free slot shows, " << k;
        }
        Bind(k, QStringLiteral("/opt/Game%1/Run").arg(k));
    }
    for (int k = 1; k <= kProgramSlots; ++k) {
        EXPECT_TRUE(Control(QStringLiteral("hor_profile_exe_%1").arg(k))->IsVisible());
        EXPECT_FALSE(Control(QStringLiteral("btn_add_profile_exe_%1").arg(k))->IsOwnVisible());
    }
    // Button 3 clears index 2. Game3 moves from index 3 to 2 and Game8 from 8 to 7, which leaves
    // index 8 empty and its add button on show again.
    ASSERT_TRUE(ClickInPanel(Name("btn_clear_profile_exe_3")));
    const auto record = Page().ProfileCopy(1);
    EXPECT_EQ(record->AppPath(2), u"/opt/Game3/Run");
    EXPECT_EQ(record->AppPath(7), u"/opt/Game8/Run");
    EXPECT_TRUE(record->AppPath(8).empty());
    EXPECT_TRUE(Control("btn_add_profile_exe_9")->IsOwnVisible());

    Restart();
    EXPECT_EQ(Page().ProfileCopy(1)->AppPath(7), u"/opt/Game8/Run") << "bindings are saved";
}

// With a mouse and no program bound, the watch stops; a binding starts it again.
TEST_F(AppBindingTest, TheWatcherAsksForTheForegroundOnlyWhileAProgramIsBound) {
    OpenPage(9);
    foreground.path = QStringLiteral("/usr/bin/editor");
    Advance(10000);
    EXPECT_EQ(foreground.queries, 0) << "nothing bound, nothing to watch";
    RunSteps(EnterName(QStringLiteral("Games")));
    ClickInPanel(Name("btn_add_profile"));
    Bind(0, QStringLiteral("/usr/games/quake.bin"));
    Advance(10000);
    // Four questions in ten seconds leave room for a watcher period of up to 2.5 seconds, so the
    // test does not fix the exact interval.
    EXPECT_GE(foreground.queries, 4);
}

TEST_F(AppBindingTest, ABoundProgramInTheForegroundSwitchesProfileWhileTheWatcherRuns) {
    OpenPage(9);
    for (const char* name : {"Office", "Games", "More"}) {
        RunSteps(EnterName(QLatin1String(name)));
        ClickInPanel(Name("btn_add_profile"));
    }
    Page().SelectProfile(2);
    // Profiles 2 and 3 are bound to the same file name in different case, and the foreground path
    // below has a third spelling and another folder. A switch therefore shows that the match goes
    // by file name without regard to case, and that the lower index wins.
    Bind(0, QStringLiteral("/usr/games/Quake.BIN"));
    Page().SelectProfile(3);
    Bind(0, QStringLiteral("/usr/games/quake.bin"));
    Page().SelectProfile(0);
    auto* list = dynamic_cast<CListViewUI*>(Control("list_profile"));

    foreground.path = QStringLiteral("/home/me/QUAKE.bin");
    UnplugMouse(9);
    Advance(4000);
    EXPECT_EQ(Page().CurrentIndex(), 0) << "no link, no switch";

    // The mouse's arrival (a second later) brings its link up, which arms the watcher.
    PlugMouse(9);
    // One second is enough for the link to come up but not for the watcher's first switch, so the
    // index is still 0 here and changes only in the next two seconds.
    Advance(1000);
    ASSERT_TRUE(Page().AnyLinkUp());
    EXPECT_EQ(Page().CurrentIndex(), 0);
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 2) << "list order first";
    EXPECT_EQ(list->SelectedRow(), 2);
    EXPECT_TRUE(Page().AutoSwitched());
    EXPECT_EQ(Page().ProfileCopy(2)->AppPath(0), u"/usr/games/Quake.BIN")
        << "the path keeps its case";

    foreground.path = QStringLiteral("/usr/bin/editor");
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 0) << "back to the first profile";
    EXPECT_FALSE(Page().AutoSwitched());

    // After the user's own choice the watcher does not fall back.
    foreground.path = QStringLiteral("/usr/games/quake.bin");
    Advance(2000);
    ASSERT_EQ(Page().CurrentIndex(), 2);
    // A choice in the list clears the auto-switched state. That state is what sends the page back
    // to profile 0 for an unbound program, so without it profile 1 has to stay.
    list->SelectItem(1);
    EXPECT_FALSE(Page().AutoSwitched());
    // Changed before the clock moves on, so the watcher does not find quake.bin still in front and
    // switch away from the user's choice.
    foreground.path = std::nullopt;
    Advance(2000);
    foreground.path = QStringLiteral("/usr/bin/editor");
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 1);
}

// The page watching a private X server through the desktop's X11 provider, where the test
// plays the window manager.
class DesktopAppBindingTest : public PageTest {
protected:
    // After a skip or a failed ASSERT here the test body does not run, so the tests can rely on a
    // started server and an installed provider.
    void SetUp() override {
        if (!TestXServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        provider = win::OpenX11ForegroundProgram(server.Display().constData());
        ASSERT_NE(provider, nullptr);
        win::SetForegroundProgram(provider.get());
    }
    void TearDown() override { win::SetForegroundProgram(nullptr); }

    TestXServer server;
    // Declared after server and so destroyed before it: the provider was opened on that server's
    // display.
    std::unique_ptr<win::ForegroundProgram> provider;
};

TEST_F(DesktopAppBindingTest, TheActiveWindowsProgramSwitchesProfileAndAnotherSwitchesBack) {
    OpenPage(9);
    for (const char* name : {"Office", "Games"}) {
        RunSteps(EnterName(QLatin1String(name)));
        ClickInPanel(Name("btn_add_profile"));
    }
    ASSERT_EQ(Page().ProfileCount(), 3);
    Page().SelectProfile(2);
    const QString program = TestXServer::WindowProgram();
    chosenFile = program;
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    Page().SelectProfile(0);

    const xcb_window_t helper = server.StartWindowProgram();
    ASSERT_NE(helper, XCB_NONE);
    server.Activate(helper);
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 2);
    EXPECT_TRUE(Page().AutoSwitched());
    EXPECT_EQ(Page().ProfileCopy(2)->AppPath(0), program.toStdU16String())
        << "the path keeps its case";

    server.Activate(XCB_NONE);
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 2) << "no foreground program, no change";

    // The window carries the test's own process id, so the foreground program is the test binary,
    // which no profile is bound to.
    server.Activate(server.CreateWindow(static_cast<std::uint32_t>(getpid())));
    Advance(2000);
    EXPECT_EQ(Page().CurrentIndex(), 0) << "an unbound program: back to the first profile";
    EXPECT_FALSE(Page().AutoSwitched());
}

// Programs reached through a link or run by an interpreter: the watcher follows the link that
// was bound and the script that the interpreter's command line names.
TEST_F(DesktopAppBindingTest, ALinkedProgramAndAScriptSwitchToTheirProfiles) {
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("game"));
    ASSERT_TRUE(QFile::link(TestXServer::WindowProgram(), link));
    const QString script = folder.filePath(QStringLiteral("tool.run"));
    ASSERT_TRUE(TestXServer::WriteWindowScript(script));

    OpenPage(9);
    // The script's profile comes first: its interpreter is the linked program.
    for (const char* name : {"Scripted", "Linked"}) {
        RunSteps(EnterName(QLatin1String(name)));
        ClickInPanel(Name("btn_add_profile"));
    }
    Page().SelectProfile(1);
    chosenFile = script;
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    Page().SelectProfile(2);
    chosenFile = link;
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    Page().SelectProfile(0);
    EXPECT_EQ(Page().ProfileCopy(2)->AppPath(0), link.toStdU16String()) << "kept as chosen";

    // The link and its target both lead to profile 2, although only the link was bound. The script
    // runs in that same target program, yet must give profile 1, so the script named on the
    // command line has to count.
    const struct {
        QString program;
        int profile;
    } cases[] = {{link, 2}, {script, 1}, {TestXServer::WindowProgram(), 2}};
    for (const auto& c : cases) {
        const xcb_window_t window = server.StartWindowProgram(c.program);
        ASSERT_NE(window, XCB_NONE) << c.program.toStdString();
        server.Activate(window);
        Advance(2000);
        EXPECT_EQ(Page().CurrentIndex(), c.profile) << c.program.toStdString();
        // Returns to profile 0 between the cases, so that each expected index comes from a fresh
        // switch and not from the case before.
        server.Activate(server.CreateWindow(static_cast<std::uint32_t>(getpid())));
        Advance(2000);
        EXPECT_EQ(Page().CurrentIndex(), 0);
    }
}

} // namespace
} // namespace velqor::test
