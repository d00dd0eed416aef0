/*
 * Calls the function table that LoadHookLibrary fills, sends made-up Qt key, mouse and wheel
 * events to a shown widget's window, and compares the window messages that come back. What the
 * hooks report goes to a registered HookWindow, which collects it until Take() runs the event loop
 * and empties the list. The library is loaded before each test and freed after it, so a hook
 * installed by one test does not carry over to the next.
 */
#include "platform/hook/HookLibrary.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace velqor::hook {
namespace {

// One message as the handler received it. The window is not kept, because each HookWindow has its
// own list.
struct Posted {
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;

    bool operator==(const Posted&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Posted.
void PrintTo(const Posted& p, std::ostream* os) {
    *os << std::hex << "{0x" << p.message << ", 0x" << p.wParam << ", " << p.lParam << "}";
}

// The lParam is 0 for a press and 1 for a release, so a full stroke of A is Key(0x41, 0),
// Key(0x41, 1).
Posted Key(win::WPARAM virtualKey, win::LPARAM released) {
    return {WM_HOOK_INPUT, virtualKey, released};
}

// The mouse message itself travels in wParam. The lParam is the X button's number or the wheel's
// delta, and 0 for the other buttons.
Posted Mouse(win::UINT message, win::LPARAM lParam = 0) {
    return {WM_HOOK_INPUT2, message, lParam};
}

using Sequence = std::vector<Posted>;

// The evdev codes of the modifier keys and of A.
std::int32_t TestLayout(std::int32_t evdevCode) {
    // Expects plain evdev codes, so the 8 that SendKey adds must be taken off before the lookup:
    // 38 in the event is 30 here, which gives 0x41.
    switch (evdevCode) {
    case 29:
        return 0xA2;
    case 30:
        return 0x41;
    case 42:
        return 0xA0;
    case 54:
        return 0xA1;
    case 56:
        return 0xA4;
    case 97:
        return 0xA3;
    case 100:
        return 0xA5;
    case 125:
        return 0x5B;
    case 126:
        return 0x5C;
    // 0 means that the layout has no virtual key for the code.
    default:
        return 0;
    }
}

// A registered window that keeps what is posted to it.
class HookWindow : public win::MessageHandler {
public:
    HookWindow()
        : handle(win::RegisterWindow(this)) {}
    ~HookWindow() { win::UnregisterWindow(handle); }

    win::LRESULT HandleWindowMessage(win::UINT message, win::WPARAM wParam,
                                     win::LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }

    // Runs the event loop first, so that messages still queued are delivered before the list is
    // read. The exchange leaves the list empty, so each call returns only what came since the last
    // one.
    Sequence Take() {
        QCoreApplication::processEvents();
        return std::exchange(received, {});
    }

    const win::HWND handle;
    Sequence received;
};

// Counts the presses that get as far as the widget, which shows that the hooks watch events
// without swallowing them.
class CountingWidget : public QWidget {
public:
    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
};

class HookLibraryTest : public testing::Test {
protected:
    // The widget must be shown before windowHandle() is read, as it has no native window until
    // then. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(LoadHookLibrary(hooks_, TestLayout));
        widget_.resize(200, 100);
        widget_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
        window_ = widget_.windowHandle();
    }

    // Runs before the fixture's members are destroyed, so the library is freed while main_ is
    // still registered. After FreedLibraryReportsNothing it is the second free in a row.
    void TearDown() override { FreeHookLibrary(); }

    // A key event as xcb and Wayland deliver it: with its xkb key code (evdev + 8).
    void SendKey(QEvent::Type type, int qtKey, std::int32_t evdevCode, bool autoRepeat = false) {
        QKeyEvent event(type, qtKey, {}, static_cast<quint32>(evdevCode + 8), 0, 0, {}, autoRepeat);
        QCoreApplication::sendEvent(window_, &event);
    }

    void TypeA() {
        SendKey(QEvent::KeyPress, Qt::Key_A, 30);
        SendKey(QEvent::KeyRelease, Qt::Key_A, 30);
    }

    void Click(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(window_, button); }

    // The delta is the vertical angle delta, where 120 is one notch of a common wheel and the sign
    // gives the direction.
    void Wheel(int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, window_->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_, &event);
    }

    const Sequence typedA{Key(0x41, 0), Key(0x41, 1)};
    const Sequence leftClick{Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP)};

    HookTable hooks_;
    HookWindow main_;
    CountingWidget widget_;
    QWindow* window_ = nullptr;
};

// The event goes to the window and Qt passes it on to the widget, so an application-wide filter
// can meet one key twice; it must still be reported once. The first press and release have to be
// resolved from the Qt key, the last press from its scan code.
TEST_F(HookLibraryTest, ReportsEachKeyOnceAndLetsItThrough) {
    hooks_.installhook(main_.handle);
    QTest::keyClick(window_, Qt::Key_A); // the offscreen platform gives no scan code
    SendKey(QEvent::KeyPress, Qt::Key_A, 30);
    EXPECT_EQ(main_.Take(), (Sequence{Key(0x41, 0), Key(0x41, 1), Key(0x41, 0)}));
    EXPECT_EQ(widget_.keyPresses, 2);
}

// Qt names both Shift keys Key_Shift, so only the scan code tells them apart: 42 gives 0xA0 and 54
// gives 0xA1.
TEST_F(HookLibraryTest, TellsLeftAndRightModifiersApart) {
    hooks_.installhook(main_.handle);
    const struct {
        int qtKey;
        std::int32_t evdevCode;
        win::WPARAM virtualKey;
    } modifiers[] = {
        {Qt::Key_Shift, 42, 0xA0},   {Qt::Key_Shift, 54, 0xA1}, {Qt::Key_Control, 29, 0xA2},
        {Qt::Key_Control, 97, 0xA3}, {Qt::Key_Alt, 56, 0xA4},   {Qt::Key_AltGr, 100, 0xA5},
        {Qt::Key_Meta, 125, 0x5B},   {Qt::Key_Meta, 126, 0x5C},
    };
    for (const auto& m : modifiers) {
        SendKey(QEvent::KeyPress, m.qtKey, m.evdevCode);
        SendKey(QEvent::KeyRelease, m.qtKey, m.evdevCode);
        EXPECT_EQ(main_.Take(), (Sequence{Key(m.virtualKey, 0), Key(m.virtualKey, 1)}))
            << "evdev " << m.evdevCode;
    }
}

// Auto-repeat comes as release and press pairs flagged as repeats. The three pairs and the
// exclamation mark must add nothing to the one real press and release.
TEST_F(HookLibraryTest, DropsAutoRepeatAndKeysWithoutAVirtualKey) {
    hooks_.installhook(main_.handle);
    SendKey(QEvent::KeyPress, Qt::Key_A, 30);
    for (int i = 0; i < 3; ++i) {
        SendKey(QEvent::KeyRelease, Qt::Key_A, 30, true);
        SendKey(QEvent::KeyPress, Qt::Key_A, 30, true);
    }
    SendKey(QEvent::KeyRelease, Qt::Key_A, 30);
    QTest::keyClick(window_, Qt::Key_Exclam);
    EXPECT_EQ(main_.Take(), typedA);
}

// Both X buttons use the same two messages, so only the lParam, 1 or 2, tells the receiver which
// one it was.
TEST_F(HookLibraryTest, ReportsMouseButtonsWithTheXButtonInLParam) {
    hooks_.installmousehook(main_.handle);
    const struct {
        Qt::MouseButton button;
        win::UINT down;
        win::UINT up;
        win::LPARAM lParam;
    } buttons[] = {
        {Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
        {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
        {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
        {Qt::XButton1, WM_XBUTTONDOWN, WM_XBUTTONUP, 1},
        {Qt::XButton2, WM_XBUTTONDOWN, WM_XBUTTONUP, 2},
    };
    for (const auto& b : buttons) {
        Click(b.button);
        EXPECT_EQ(main_.Take(), (Sequence{Mouse(b.down, b.lParam), Mouse(b.up, b.lParam)}))
            << "button " << b.button;
    }
    EXPECT_EQ(widget_.mousePresses, 5);
}

// Qt gives the second press of a double click an event type of its own; the receiver must see an
// ordinary button-down message for it.
TEST_F(HookLibraryTest, ReportsADoubleClickAsTwoClicks) {
    hooks_.installmousehook(main_.handle);
    QTest::mouseDClick(window_, Qt::LeftButton);
    Sequence twoClicks = leftClick;
    twoClicks.insert(twoClicks.end(), leftClick.begin(), leftClick.end());
    EXPECT_EQ(main_.Take(), twoClicks);
}

// The first turn is dropped because installing the mouse hook does not turn the wheel on. The
// second arrives with sign and size intact. The third is dropped because pausing the mouse also
// stops the wheel, although the wheel is still enabled.
TEST_F(HookLibraryTest, ReportsTheWheelOnlyWhenEnabled) {
    hooks_.installmousehook(main_.handle);
    Wheel(120);
    hooks_.mousewheelenable(1);
    Wheel(-240);
    hooks_.enablemousehook(0);
    Wheel(120);
    EXPECT_EQ(main_.Take(), Sequence{Mouse(WM_MOUSEWHEEL, -240)});
}

TEST_F(HookLibraryTest, ReportsKeysAndMouseToTheirOwnWindows) {
    HookWindow other;
    hooks_.installhook(main_.handle);
    hooks_.installmousehook(other.handle);
    TypeA();
    Click();
    EXPECT_EQ(main_.Take(), typedA);
    EXPECT_EQ(other.Take(), leftClick);
}

TEST_F(HookLibraryTest, KeyCapture) {
    // The key field takes the focus.
    hooks_.installhook(main_.handle);
    // Enabling a hook that is already installed must not double the reports. The click below goes
    // unreported because no mouse hook is installed.
    hooks_.enablehook(1);
    TypeA();
    Click();
    EXPECT_EQ(main_.Take(), typedA);
    // It loses the focus: nothing more.
    hooks_.removehook();
    hooks_.enablehook(0);
    TypeA();
    EXPECT_EQ(main_.Take(), Sequence{});
    // It takes the focus again; then the command panel closes.
    hooks_.installhook(main_.handle);
    hooks_.enablehook(1);
    TypeA();
    // Removing the hook is enough to end the reports, even with enablehook(1) still in force.
    hooks_.removehook();
    TypeA();
    EXPECT_EQ(main_.Take(), typedA);
}

TEST_F(HookLibraryTest, MacroRecording) {
    // Does not call enablemousehook(1), so installmousehook itself has to lift a pause left by an
    // earlier stop.
    const auto start = [&] {
        hooks_.installhook(main_.handle);
        hooks_.installmousehook(main_.handle);
        hooks_.enablehook(1);
        hooks_.mousewheelenable(0);
    };
    const auto stop = [&] {
        hooks_.removehook();
        hooks_.removemousehook();
        hooks_.enablemousehook(0);
        hooks_.enablehook(0);
        hooks_.mousewheelenable(0);
    };
    Sequence typedAndClicked = typedA;
    typedAndClicked.insert(typedAndClicked.end(), leftClick.begin(), leftClick.end());

    start();
    TypeA();
    Click();
    Wheel(120);
    EXPECT_EQ(main_.Take(), typedAndClicked);
    // The pointer over the record box pauses the mouse, not the keys.
    hooks_.enablemousehook(0);
    // This click is lost, not held back for later. Only the one after enablemousehook(1) is
    // reported, so the expected sequence again has one click.
    TypeA();
    Click();
    hooks_.enablemousehook(1);
    Click();
    EXPECT_EQ(main_.Take(), typedAndClicked);

    stop();
    TypeA();
    Click();
    EXPECT_EQ(main_.Take(), Sequence{});
    // The next recording reports both again, although the last stop paused the mouse.
    start();
    TypeA();
    Click();
    EXPECT_EQ(main_.Take(), typedAndClicked);
}

TEST_F(HookLibraryTest, FreedLibraryReportsNothing) {
    hooks_.installhook(main_.handle);
    hooks_.installmousehook(main_.handle);
    FreeHookLibrary();
    TypeA();
    Click();
    // The table's functions can still be called after the library is freed, but installing a hook
    // then must not bring the reports back.
    hooks_.installhook(main_.handle);
    TypeA();
    EXPECT_EQ(main_.Take(), Sequence{});
}

} // namespace
} // namespace velqor::hook
