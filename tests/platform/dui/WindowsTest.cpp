/*
 * Drives skinned windows with a virtual clock and synthetic input, then checks modal runs, click
 * routing, timers, focus and caption dragging. The fixture installs the clock before each test
 * body and removes it afterwards, and a test or a window moves time on by advancing it. Small
 * window, page and listener classes record what reaches them, and the tests compare those records.
 * Results that must be read after a window has ended live in the test and are passed in by
 * reference.
 */
#include "SkinWindow.h"
#include "platform/dui/Container.h"
#include "platform/dui/UiDriver.h"
#include "platform/win/VirtualClock.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

// Offset from WM_USER, the start of the range that Windows leaves to window classes for private
// messages.
constexpr UINT WM_START_TEST = win::WM_USER + 50;

// An owner window that counts its WM_TIMER messages.
class Owner : public SkinWindow {
public:
    Owner()
        : SkinWindow(R"(<Window size="300,200"><Control/></Window>)") {}
    int ticks = 0;
    // Starts as false, so the check passes only if InitWindow ran and the widget was still hidden
    // at that moment.
    bool initWindowBeforeShow = false;

protected:
    void InitWindow() override { initWindowBeforeShow = !GetWidget()->isVisible(); }
    // Counts the timer message but reports it as not handled, so that counting does not claim it.
    LRESULT HandleCustomMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
        if (message == win::WM_TIMER) {
            ++ticks;
            handled = false;
        }
        return 0;
    }
};

// A dialog that, once its modal loop runs, lets time pass and then closes with 7.
class Dialog : public SkinWindow {
public:
    Dialog(win::VirtualClock& clock, int& finals)
        : SkinWindow(R"(<Window size="200,100"><Button name="ok"/></Window>)")
        , m_clock(clock)
        , m_finals(finals) {}

protected:
    LRESULT HandleCustomMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
        if (message == WM_START_TEST) {
            handled = true;
            // The owner's timer has an interval of 100, so 1000 makes ten expiries due before
            // Close is called.
            m_clock.Advance(1000);
            Close(7);
        }
        return 0;
    }
    void OnFinalMessage(HWND) override { ++m_finals; }

private:
    // Both references point to objects of the test, which must outlive the dialog.
    win::VirtualClock& m_clock;
    int& m_finals;
};

class Windows : public testing::Test {
protected:
    // Members are built before the constructor body and destroyed after the destructor body, so
    // the installed pointer refers to a live clock for as long as it is set.
    Windows() { win::SetClock(&clock); }
    ~Windows() override { win::SetClock(nullptr); }
    win::VirtualClock clock;
};

TEST_F(Windows, ModalRunReturnsTheCloseValueWhileTheOwnerTimerKeepsFiring) {
    Owner owner;
    owner.Open();
    EXPECT_TRUE(owner.initWindowBeforeShow);
    ASSERT_TRUE(win::SetTimer(owner.GetHWND(), 26, 100));
    int finals = 0;
    Dialog dialog(clock, finals);
    // The size of 800 by 800 asked for here is overridden, as the next check shows.
    dialog.Create(owner.GetHWND(), {}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 800);
    EXPECT_EQ(dialog.GetWidget()->size(), QSize(200, 100)); // the skin gives the size
    dialog.CenterWindow();
    // ShowModal does not return until the dialog closes, so the message that leads to Close has to
    // be queued before the call.
    dialog.PostMessage(WM_START_TEST);
    EXPECT_EQ(dialog.ShowModal(), 7u);
    // The owner must be usable again once the modal run is over.
    EXPECT_TRUE(owner.GetWidget()->isEnabled());
    EXPECT_EQ(owner.ticks, 10);
    EXPECT_EQ(finals, 1);
    // The dialog object is still alive on the stack, but its window has ended and the handle must
    // be cleared.
    EXPECT_EQ(dialog.GetHWND(), nullptr);
    win::KillTimer(owner.GetHWND(), 26);
}

// A page of a window: receives the notifications of its part of the skin.
class Page : public CNotifyPump {
public:
    // A page is not a window and overrides no click handler, so this map entry is what connects
    // the notification to OnClick.
    Page() { MapNotify(QStringLiteral("click"), &Page::OnClick); }
    void OnClick(TNotifyUI& msg) { clicks.append(msg.pSender->GetName()); }
    QStringList clicks;
};

class PagedWindow : public SkinWindow {
public:
    // b_btn sits one layout deeper than a_btn, so routing has to work for any depth below the
    // marked layout and not just for its direct children. own_btn lies outside both marked
    // layouts.
    PagedWindow()
        : SkinWindow(R"(<Window size="300,200"><HorizontalLayout>
            <VerticalLayout virtualwnd="Page_A"><Button name="a_btn"/></VerticalLayout>
            <VerticalLayout virtualwnd="Page_B"><HorizontalLayout><Button name="b_btn"/></HorizontalLayout></VerticalLayout>
            <Button name="own_btn"/></HorizontalLayout></Window>)") {}
    void OnClick(TNotifyUI& msg) override { own.append(msg.pSender->GetName()); }
    QStringList own;
};

TEST_F(Windows, VirtualWindowsReceiveOnlyTheirSubtree) {
    PagedWindow window;
    Page a;
    Page b;
    // The names must match the virtualwnd attributes in the skin, since they tie a page to its
    // subtree.
    window.AddVirtualWnd("Page_A", &a);
    window.AddVirtualWnd("Page_B", &b);
    window.Open();
    CPaintManagerUI& pm = *window.GetPaintManager();
    driver::Click(pm, "a_btn");
    driver::Click(pm, "b_btn");
    driver::Click(pm, "own_btn");
    EXPECT_EQ(a.clicks, QStringList{"a_btn"});
    EXPECT_EQ(b.clicks, QStringList{"b_btn"});
    EXPECT_EQ(window.own, QStringList{"own_btn"});
    // Without its page, the subtree falls back to the window itself, so the second click on b_btn
    // lands in own and the list grows from one name to two.
    window.RemoveVirtualWnd("Page_B");
    driver::Click(pm, "b_btn");
    EXPECT_EQ(window.own, (QStringList{"own_btn", "b_btn"}));
}

class Listener : public INotifyUI {
public:
    void Notify(TNotifyUI& msg) override {
        // One click can bring other notifications as well, such as setfocus on an edit, and those
        // would spoil the comparison.
        if (msg.sType == "click")
            types.append(msg.pSender->GetName());
    }
    // Holds the names of the senders; the type has already been filtered.
    QStringList types;
};

TEST_F(Windows, EveryNotifierOfAWindowReceivesEveryNotification) {
    SkinWindow window(R"(<Window><Button name="b"/></Window>)");
    window.Open();
    Listener one;
    Listener two;
    window.GetPaintManager()->AddNotifier(&one);
    window.GetPaintManager()->AddNotifier(&two);
    driver::Click(*window.GetPaintManager(), "b");
    EXPECT_EQ(one.types, QStringList{"b"});
    EXPECT_EQ(two.types, QStringList{"b"});
    window.GetPaintManager()->RemoveNotifier(&two);
}

TEST_F(Windows, ToolPopupsStayOnTopWithoutTakingTheFocus) {
    SkinWindow popup(R"(<Window size="236,120"><Label/></Window>)");
    popup.Create(nullptr, {}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 800,
                 800);
    const Qt::WindowFlags flags = popup.GetWidget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // The flag keeps the window from taking the input focus, while the attribute below keeps
    // showing it from activating it. The two are separate in Qt, so both are checked.
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup.GetWidget()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popup.IsWindowVisible());
}

// A heap window that frees itself when it ends, run modally.
class SelfFreeing : public SkinWindow {
public:
    explicit SelfFreeing(bool& freed)
        : SkinWindow(R"(<Window size="200,100"><Button name="ok"/></Window>)")
        , m_freed(freed) {}
    // The flag belongs to the test, so it can still be read when the object is gone.
    ~SelfFreeing() override { m_freed = true; }

protected:
    void OnClick(TNotifyUI&) override { Close(1); }
    // Requires an object made with new, and nothing may touch a member after this call.
    void OnFinalMessage(HWND) override { delete this; }

private:
    bool& m_freed;
};

TEST_F(Windows, ASelfFreeingModalWindowStillReturnsItsResult) {
    bool freed = false;
    auto* panel = new SelfFreeing(freed);
    panel->Create(nullptr, {}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 800);
    // A zero timer fires once an event loop runs, which here is the one inside ShowModal. The
    // captured raw pointer is still valid then, because this click is what ends the window.
    QTimer::singleShot(0, [panel] { driver::Click(*panel->GetPaintManager(), "ok"); });
    // The value given to Close must outlive the window that held it. From here on panel dangles.
    EXPECT_EQ(panel->ShowModal(), 1u);
    EXPECT_TRUE(freed);
}

TEST_F(Windows, ControlTimersFollowTheClockAndEndWithTheirControl) {
    SkinWindow window(
        R"(<Window><VerticalLayout name="root"><Label name="ticker"/></VerticalLayout></Window>)");
    window.Open();
    CPaintManagerUI& pm = *window.GetPaintManager();
    ASSERT_TRUE(pm.SetTimer(window.Find("ticker"), 77, 100));
    // An interval of 100 expires at 100 and 200, so 250 gives two notifications.
    clock.Advance(250);
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"timer", "ticker", 77}, {"timer", "ticker", 77}}));
    static_cast<CContainerUI*>(window.Find("root"))->RemoveAll();
    // A surviving timer would expire five more times by 750, at 300 to 700; the count must stay at
    // two.
    clock.Advance(500);
    EXPECT_EQ(window.seen.size(), 2u);
}

TEST_F(Windows, TabMovesTheFocusThroughTheEdits) {
    SkinWindow window(R"(<Window><VerticalLayout><Edit name="r_edit" height="30"/>
        <Edit name="g_edit" height="30"/><Button name="b" height="30"/></VerticalLayout></Window>)");
    window.Open();
    CPaintManagerUI& pm = *window.GetPaintManager();
    driver::Click(pm, "r_edit");
    driver::PressKey(pm, Qt::Key_Tab);
    EXPECT_EQ(pm.GetFocus(), window.Find("g_edit"));
    // The old edit loses the focus before the new one reports gaining it.
    EXPECT_EQ(window.seen, (std::vector<Seen>{{"setfocus", "r_edit", 0},
                                              {"killfocus", "r_edit", 0},
                                              {"setfocus", "g_edit", 0}}));
}

TEST_F(Windows, CaptionDragsOnlyFromPlacesThatDoNothingElse) {
    // The caption strip is 40 high, the same as the first row. It therefore covers both the title
    // and the close button, while body lies below it.
    SkinWindow window(R"(<Window size="300,200" caption="0,0,0,40"><VerticalLayout>
        <HorizontalLayout height="40"><Label name="title" tooltip="Drag me"/><Button name="close" width="40"/></HorizontalLayout>
        <Label name="body"/></VerticalLayout></Window>)");
    window.Open(300, 200);
    CPaintManagerUI& pm = *window.GetPaintManager();
    // The positions read below come from the layout, so it has to run first.
    driver::Layout(pm);
    const QPoint title = window.Find("title")->GetPos().center();
    EXPECT_TRUE(pm.OnButtonDown(title, Qt::LeftButton, false));
    EXPECT_FALSE(pm.OnButtonDown(window.Find("close")->GetPos().center(), Qt::LeftButton, false));
    // Releases the button pressed on close, so the next press does not start with one still held.
    pm.OnButtonUp(window.Find("close")->GetPos().center(), Qt::LeftButton);
    EXPECT_FALSE(pm.OnButtonDown(window.Find("body")->GetPos().center(), Qt::LeftButton, false));
    EXPECT_EQ(pm.ToolTipAt(title), "Drag me");
}

} // namespace
} // namespace velqor::dui::test
