/*
 * Tests InputHook on its own, with a callback that records each message in a list where a real
 * window would receive it. Qt events are sent to a shown widget's window, the hook turns them into
 * messages, and TakePosted() hands over the list and empties it. Nothing is installed by the
 * fixture, so each test first chooses the keyboard hook, the mouse hook or both. The list is read
 * without running the event loop, so the hook has to report while the event is being sent.
 */
#include "platform/hook/InputHook.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace velqor::hook {
namespace {

// Includes the target window, so that comparing two values also checks that the hook passed on the
// handle it was installed with.
struct Posted {
    win::HWND window;
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;

    bool operator==(const Posted&) const = default;
};

void PrintTo(const Posted& p, std::ostream* os) {
    *os << std::hex << "{0x" << p.message << ", 0x" << p.wParam << ", " << p.lParam << "}";
}

// No window is registered under this handle; the callback only records it. A reinterpret_cast is
// not allowed in a constant expression, hence const and not constexpr.
const auto kMainWindow = reinterpret_cast<win::HWND>(std::uintptr_t{0x1000});

// A press has lParam 0 and a release has 1; wParam is the virtual key.
Posted Key(win::WPARAM virtualKey, win::LPARAM released) {
    return {kMainWindow, WM_HOOK_INPUT, virtualKey, released};
}

// The button or wheel message is carried in wParam, under the common message WM_HOOK_INPUT2.
Posted Mouse(win::UINT message, win::LPARAM lParam = 0) {
    return {kMainWindow, WM_HOOK_INPUT2, message, lParam};
}

// The evdev codes of the modifier keys, A and a key the layout leaves out.
std::int32_t TestLayout(std::int32_t evdevCode) {
    // Takes evdev codes without the xkb offset of 8: an event with scan code 62 must be looked up
    // as 54, which gives 0xA1.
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
    default:
        return 0;
    }
}

// The counters prove that an event still reaches the widget after the hook has seen it.
class CountingWidget : public QWidget {
public:
    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
};

class InputHookTest : public testing::Test {
protected:
    // The native window that the events are sent to exists only once the widget has been shown.
    void SetUp() override {
        widget_.resize(200, 100);
        widget_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
        window_ = widget_.windowHandle();
    }

    // A key event as xcb and Wayland deliver it: with its xkb key code.
    void SendKey(QEvent::Type type, int qtKey, std::int32_t evdevCode, bool autoRepeat = false) {
        QKeyEvent event(type, qtKey, {}, static_cast<quint32>(evdevCode + 8), 0, 0, {}, autoRepeat);
        QCoreApplication::sendEvent(window_, &event);
    }

    void PressAndRelease(int qtKey, std::int32_t evdevCode) {
        SendKey(QEvent::KeyPress, qtKey, evdevCode);
        SendKey(QEvent::KeyRelease, qtKey, evdevCode);
    }

    void Click(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(window_, button); }

    void Wheel(int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, window_->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window_, &event);
    }

    // Moves the list out and leaves an empty one, so consecutive checks in a test do not see each
    // other's messages.
    std::vector<Posted> TakePosted() { return std::exchange(posted_, {}); }

    // Declared before hook_, whose callback appends to it, so it is built first and destroyed
    // last.
    std::vector<Posted> posted_;
    InputHook hook_{TestLayout, [this](win::HWND window, win::UINT message, win::WPARAM wParam,
                                       win::LPARAM lParam) {
                        posted_.push_back({window, message, wParam, lParam});
                        return true;
                    }};
    CountingWidget widget_;
    QWindow* window_ = nullptr;
};

// The key click has no scan code in the layout's range of keys and must be resolved from the Qt
// key; the single press after it has scan code 38, evdev 30. Both give 0x41, and both presses must
// reach the widget.
TEST_F(InputHookTest, ReportsEachKeyOnceAndLetsItThrough) {
    hook_.InstallKeyboardHook(kMainWindow);
    QTest::keyClick(window_, Qt::Key_A);
    SendKey(QEvent::KeyPress, Qt::Key_A, 30);
    EXPECT_EQ(TakePosted(), (std::vector{Key(0x41, 0), Key(0x41, 1), Key(0x41, 0)}));
    EXPECT_EQ(widget_.keyPresses, 2);
}

// The Qt key is the same for the left and right Shift, Control and Meta keys, so the virtual key
// must come from the scan code.
TEST_F(InputHookTest, TellsLeftAndRightModifiersApart) {
    hook_.InstallKeyboardHook(kMainWindow);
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
        PressAndRelease(m.qtKey, m.evdevCode);
        EXPECT_EQ(TakePosted(), (std::vector{Key(m.virtualKey, 0), Key(m.virtualKey, 1)}))
            << "evdev " << m.evdevCode;
    }
}

// A held key yields repeated release and press events. Dropping only the presses would still leave
// false releases, so both kinds are sent with the repeat flag.
TEST_F(InputHookTest, DropsAutoRepeat) {
    hook_.InstallKeyboardHook(kMainWindow);
    SendKey(QEvent::KeyPress, Qt::Key_A, 30);
    for (int i = 0; i < 3; ++i) {
        SendKey(QEvent::KeyRelease, Qt::Key_A, 30, true);
        SendKey(QEvent::KeyPress, Qt::Key_A, 30, true);
    }
    SendKey(QEvent::KeyRelease, Qt::Key_A, 30);
    EXPECT_EQ(TakePosted(), (std::vector{Key(0x41, 0), Key(0x41, 1)}));
}

// The exclamation mark is a character and not a key with a code of its own, so the hook has
// nothing to report for it.
TEST_F(InputHookTest, ReportsNoKeyWithoutAVirtualKey) {
    hook_.InstallKeyboardHook(kMainWindow);
    QTest::keyClick(window_, Qt::Key_Exclam);
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(InputHookTest, PausesAndRemovesTheKeyboardHook) {
    hook_.InstallKeyboardHook(kMainWindow);
    // Pausing keeps the target window, since reports resume below without a new install. Keys
    // typed meanwhile are lost, not queued.
    hook_.EnableKeyboardHook(false);
    PressAndRelease(Qt::Key_A, 30);
    EXPECT_TRUE(TakePosted().empty());

    hook_.EnableKeyboardHook(true);
    SendKey(QEvent::KeyPress, Qt::Key_A, 30);
    // Removed between press and release, so the receiver gets the press alone; the hook makes up
    // no release for a key still held.
    hook_.RemoveKeyboardHook();
    SendKey(QEvent::KeyRelease, Qt::Key_A, 30);
    EXPECT_EQ(TakePosted(), std::vector{Key(0x41, 0)});

    hook_.EnableKeyboardHook(true); // no window to report to
    PressAndRelease(Qt::Key_A, 30);
    EXPECT_TRUE(TakePosted().empty());
}

// The first three buttons have messages of their own and lParam 0. The X buttons share
// WM_XBUTTONDOWN and WM_XBUTTONUP and differ only in lParam.
TEST_F(InputHookTest, ReportsMouseButtonsWithTheXButtonInLParam) {
    hook_.InstallMouseHook(kMainWindow);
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
        EXPECT_EQ(TakePosted(), (std::vector{Mouse(b.down, b.lParam), Mouse(b.up, b.lParam)}))
            << "button " << b.button;
    }
    EXPECT_EQ(widget_.mousePresses, 5);
}

TEST_F(InputHookTest, ReportsADoubleClickAsTwoClicks) {
    hook_.InstallMouseHook(kMainWindow);
    QTest::mouseDClick(window_, Qt::LeftButton);
    // Deduced as an initializer_list, which can both construct the vector and be inserted into it
    // a second time.
    const auto click = {Mouse(WM_LBUTTONDOWN), Mouse(WM_LBUTTONUP)};
    std::vector<Posted> twoClicks(click);
    twoClicks.insert(twoClicks.end(), click);
    EXPECT_EQ(TakePosted(), twoClicks);
}

// Only the middle turn counts: before it the wheel is not yet enabled, and after it the whole
// mouse hook is paused. The delta of -240 must arrive unchanged.
TEST_F(InputHookTest, ReportsTheWheelOnlyWhenEnabled) {
    hook_.InstallMouseHook(kMainWindow);
    Wheel(120);
    hook_.EnableWheel(true);
    Wheel(-240);
    hook_.EnableMouseHook(false);
    Wheel(120);
    EXPECT_EQ(TakePosted(), std::vector{Mouse(WM_MOUSEWHEEL, -240)});
}

// Clicks while only the keyboard hook is installed, then types while only the mouse hook is. The
// single check at the end covers both halves, as either leak would leave a message in the list.
TEST_F(InputHookTest, KeepsKeyboardAndMouseApart) {
    hook_.InstallKeyboardHook(kMainWindow);
    Click();
    hook_.RemoveKeyboardHook();
    hook_.InstallMouseHook(kMainWindow);
    PressAndRelease(Qt::Key_A, 30);
    EXPECT_TRUE(TakePosted().empty());
}

} // namespace
} // namespace velqor::hook
