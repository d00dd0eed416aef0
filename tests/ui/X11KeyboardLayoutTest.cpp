/*
 * Runs the keyboard layout against a private X server and checks that key names and codes follow
 * it. The fixture starts the server, opens the layout and counts its change notifications. The
 * tests change the keymap or the active group, wait for the count to rise and then query the
 * layout again.
 */
#include "ui/keys/X11KeyboardLayout.h"

#include "platform/win/TestXServer.h"
#include "ui/keys/KeyNames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
// The XKB protocol header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace velqor {
namespace {

using test::TestXServer;

constexpr std::int32_t kUsageQ = 0x14; // the usage of the key in the place of the US Q key
constexpr std::int32_t kScanCodeQ = 16;

// Supplies no text at all, so a name such as "Q" cannot come from this callback.
QString NoText(const QString&) {
    return {};
}

class X11Layout : public testing::Test {
protected:
    void SetUp() override {
        if (!TestXServer::Installed() ||
            QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        layout = X11KeyboardLayout::Open(server.Display().constData());
        ASSERT_NE(layout, nullptr);
        layout->SetChangeHandler([this] { ++changes; });
    }
    // setxkbmap on the private server, then the change as the event loop delivers it.
    bool SetKeymap(const QStringList& arguments) {
        // Taken before setxkbmap runs, so a change that arrives early is still counted.
        const int before = changes;
        if (QProcess::execute(
                QStringLiteral("setxkbmap"),
                QStringList{QStringLiteral("-display"), QString::fromLatin1(server.Display())} +
                    arguments) != 0)
            return false;
        return WaitForChange(before);
    }
    bool WaitForChange(int before) {
        // The handler is reached through the event loop, so events are processed while waiting.
        // After ten seconds without a change the result is false and the caller's assertion fails.
        const QDeadlineTimer deadline(10000);
        while (changes == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return changes > before;
    }
    QString NameOfQKey() const { return GetHidUsageName(kUsageQ, *layout, NoText); }

    // Members are destroyed in reverse order, so the layout goes before the server it is connected
    // to.
    TestXServer server;
    std::unique_ptr<X11KeyboardLayout> layout;
    int changes = 0;
};

TEST_F(X11Layout, FollowsANewKeymapOfTheServer) {
    EXPECT_EQ(NameOfQKey(), "Q") << "the server starts with a US keymap";
    ASSERT_TRUE(SetKeymap({QStringLiteral("fr")}));
    EXPECT_EQ(NameOfQKey(), "A");
    std::int32_t usage = 0;
    // The reverse direction: from the letter back to the physical key, which has to follow the new
    // keymap too.
    ASSERT_TRUE(VirtualKeyToHidUsage('A', usage, *layout));
    EXPECT_EQ(usage, kUsageQ) << "the A key of AZERTY sits where US has Q";
    EXPECT_EQ(layout->ScanCodeToVirtualKey(kScanCodeQ), 'A');
    ASSERT_TRUE(SetKeymap({QStringLiteral("us")}));
    EXPECT_EQ(NameOfQKey(), "Q");
}

// Two layouts in one keymap: a switch of group is a change of the server's state, not its map.
TEST_F(X11Layout, FollowsTheGroupInEffect) {
    // Group 0 is now us and group 1 is fr.
    ASSERT_TRUE(SetKeymap({QStringLiteral("-layout"), QStringLiteral("us,fr")}));
    EXPECT_EQ(NameOfQKey(), "Q");

    // A separate connection acts as another client, so the layout has to learn of the switch from
    // the server.
    xcb_connection_t* connection = xcb_connect(server.Display().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    // XKB requests need this handshake first on each connection. The caller owns the reply, hence
    // the free.
    std::free(
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    const auto lockGroup = [&](std::uint8_t group) {
        const int before = changes;
        // The zero masks leave the modifiers alone, and the 1 before the group asks for it to be
        // locked.
        xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
        // xcb buffers requests, so without the flush the server might not see this one before the
        // wait runs out.
        xcb_flush(connection);
        return WaitForChange(before);
    };
    ASSERT_TRUE(lockGroup(1));
    EXPECT_EQ(NameOfQKey(), "A");
    ASSERT_TRUE(lockGroup(0));
    EXPECT_EQ(NameOfQKey(), "Q");
    xcb_disconnect(connection);
}

TEST(X11LayoutOpen, NoServerGivesNone) {
    // A display without a server must give a null pointer, which SetUp relies on to detect a
    // failed connection.
    EXPECT_EQ(X11KeyboardLayout::Open(":4093"), nullptr);
}

} // namespace
} // namespace velqor
