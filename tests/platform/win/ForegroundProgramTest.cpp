#include "platform/win/ForegroundProgram.h"

#include "platform/win/TestXServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velqor::win::test {
namespace {

using velqor::test::TestXServer;

class X11Foreground : public testing::Test {
protected:
    void SetUp() override {
        if (!TestXServer::Installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        provider = OpenX11ForegroundProgram(server.Display().constData());
        ASSERT_NE(provider, nullptr);
    }

    TestXServer server;
    std::unique_ptr<ForegroundProgram> provider;
};

TEST_F(X11Foreground, FollowsTheActiveWindowToItsProgram) {
    EXPECT_EQ(provider->ExecutablePath(), std::nullopt) << "no active window yet";

    const xcb_window_t helper = server.StartWindowProgram();
    ASSERT_NE(helper, XCB_NONE);
    server.Activate(helper);
    EXPECT_EQ(provider->ExecutablePath(), TestXServer::WindowProgram());

    server.Activate(server.CreateWindow(static_cast<std::uint32_t>(getpid())));
    EXPECT_EQ(provider->ExecutablePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST_F(X11Foreground, AnActiveWindowThatNamesNoProgramGivesNone) {
    const xcb_window_t helper = server.StartWindowProgram();
    ASSERT_NE(helper, XCB_NONE);
    const struct {
        const char* what;
        xcb_window_t window;
    } cases[] = {
        {"no active window", XCB_NONE},
        {"no _NET_WM_PID", server.CreateWindow(0)},
        {"a process that is gone", server.CreateWindow(0x7ffffffe)},
    };
    for (const auto& c : cases) {
        server.Activate(helper);
        ASSERT_TRUE(provider->ExecutablePath());
        server.Activate(c.window);
        EXPECT_EQ(provider->ExecutablePath(), std::nullopt) << c.what;
    }

    server.Activate(helper);
    server.EndWindowPrograms();
    EXPECT_EQ(provider->ExecutablePath(), std::nullopt) << "a window that is gone";
}

} // namespace
} // namespace velqor::win::test
