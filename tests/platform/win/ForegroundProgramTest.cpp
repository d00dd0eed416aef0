/*
 * Checks how the program behind the active X11 window is found, and how a script is picked out of
 * an interpreter's command line. The X11 tests run against a test server: they open windows on it,
 * make one active and ask the provider, which answers with an executable and a script, or with
 * nothing. The provider connects to that server's display, so the server has to be started first.
 */
#include "platform/win/ForegroundProgram.h"

#include "platform/win/TestXServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velqor::win::test {
namespace {

using velqor::test::TestXServer;

class X11Foreground : public testing::Test {
protected:
    // The skip and the assertions stand in SetUp because gtest does not run the test body after
    // either of them, so no test meets a null provider.
    void SetUp() override {
        if (!TestXServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        provider = OpenX11ForegroundProgram(server.Display().constData());
        ASSERT_NE(provider, nullptr);
    }

    // Members are destroyed in reverse order, so the provider goes before the server it is
    // connected to.
    TestXServer server;
    std::unique_ptr<ForegroundProgram> provider;
};

// An empty result is unequal to every path, so a failed lookup shows as a failed comparison and
// nothing empty is dereferenced.
std::optional<QString> Executable(ForegroundProgram& provider) {
    const auto process = provider.Process();
    return process ? std::optional(process->executable) : std::nullopt;
}

TEST_F(X11Foreground, FollowsTheActiveWindowToItsProgram) {
    EXPECT_EQ(provider->Process(), std::nullopt) << "no active window yet";

    const xcb_window_t helper = server.StartWindowProgram();
    ASSERT_NE(helper, XCB_NONE);
    server.Activate(helper);
    EXPECT_EQ(Executable(*provider), TestXServer::WindowProgram());
    EXPECT_EQ(provider->Process()->script, QString()) << "a program run by itself";

    // This window carries the test's own process id, so the answer must be the test program, with
    // links in its path resolved.
    server.Activate(server.CreateWindow(static_cast<std::uint32_t>(getpid())));
    EXPECT_EQ(Executable(*provider),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST_F(X11Foreground, AnInterpreterNamesTheScriptItRuns) {
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("tool.run"));
    ASSERT_TRUE(TestXServer::WriteWindowScript(script));

    const xcb_window_t window = server.StartWindowProgram(script);
    ASSERT_NE(window, XCB_NONE);
    server.Activate(window);
    const auto process = provider->Process();
    ASSERT_TRUE(process);
    // The executable is the same window program as in a plain run, here in the part of the
    // interpreter; only the script tells the two runs apart.
    EXPECT_EQ(process->executable, TestXServer::WindowProgram());
    EXPECT_EQ(process->script, QDir::cleanPath(script));
}

TEST(CommandLineScript, IsTheFirstArgumentThatIsNoOptionAndNamesAFile) {
    QTemporaryDir folder;
    QFile(folder.filePath(QStringLiteral("run.py"))).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir(QStringLiteral("lib"));
    const QString run = QDir::cleanPath(folder.filePath(QStringLiteral("run.py")));
    // Each row holds the arguments, the working folder and the expected script. Options are
    // skipped and the first other argument decides: python3 missing.py run.py gives none, though
    // run.py exists. A relative name needs a working folder, and lib gives none because it is a
    // directory. The result is absolute and cleaned, so ./lib/../run.py becomes run.py in the
    // folder.
    const struct {
        QStringList arguments;
        QString folder;
        QString script;
    } cases[] = {
        {{"python3", run}, {}, run},
        {{"python3", "-u", "-B", "run.py", "more"}, folder.path(), run},
        {{"sh", "./lib/../run.py"}, folder.path(), run},
        {{"python3", "run.py"}, {}, {}},
        {{"python3", "-m", "lib"}, folder.path(), {}},
        {{"python3", "missing.py", "run.py"}, folder.path(), {}},
        {{"python3"}, folder.path(), {}},
        {{}, folder.path(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptOfCommandLine(c.arguments, c.folder), c.script)
            << c.arguments.join(u' ').toStdString();
}

TEST_F(X11Foreground, AnActiveWindowThatNamesNoProgramGivesNone) {
    const xcb_window_t helper = server.StartWindowProgram();
    ASSERT_NE(helper, XCB_NONE);
    // 0x7ffffffe is far above the process ids Linux hands out, so no running process can have it.
    const struct {
        const char* what;
        xcb_window_t window;
    } cases[] = {
        {"no active window", XCB_NONE},
        {"no _NET_WM_PID", server.CreateWindow(0)},
        {"a process that is gone", server.CreateWindow(0x7ffffffe)},
    };
    for (const auto& c : cases) {
        // Returns to a window with a known program before each case, so an empty answer comes from
        // the case's own window and is not left over from the one before.
        server.Activate(helper);
        ASSERT_TRUE(provider->Process());
        server.Activate(c.window);
        EXPECT_EQ(provider->Process(), std::nullopt) << c.what;
    }

    server.Activate(helper);
    // No other window is activated after this, so the provider is asked while the last one
    // activated no longer exists.
    server.EndWindowPrograms();
    EXPECT_EQ(provider->Process(), std::nullopt) << "a window that is gone";
}

} // namespace
} // namespace velqor::win::test
