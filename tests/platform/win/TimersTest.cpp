/*
 * Checks SetTimer and KillTimer against a recorded window, mostly on a virtual clock so that due
 * times can be compared to the millisecond. The fixture's handler notes the time and id of each
 * WM_TIMER in fired, and Advance makes the due timers run. The last tests run a nested event loop,
 * once with time moved by another thread and once on real time; there a ten-second limit ends the
 * loop with exit code 1 instead of hanging.
 */
#include "VirtualTime.h"
#include "WindowRecorder.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace velqor::win::test {
namespace {

// When each WM_TIMER of the window came, as (virtual time, timer id).
class Timers : public VirtualTime {
protected:
    Timers() {
        recorder.onMessage = [this](UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_TIMER) {
                fired.emplace_back(clock.Now(), wParam);
            }
            return 0;
        };
    }

    WindowRecorder recorder;
    std::vector<std::pair<std::int64_t, WPARAM>> fired;
};

using Fires = std::vector<std::pair<std::int64_t, WPARAM>>;

TEST_F(Timers, PeriodicUntilKilled) {
    ASSERT_TRUE(SetTimer(recorder.window, 26, 100));
    clock.Advance(350);
    EXPECT_EQ(fired, (Fires{{100, 26}, {200, 26}, {300, 26}}));

    EXPECT_TRUE(KillTimer(recorder.window, 26));
    clock.Advance(1000);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FALSE(KillTimer(recorder.window, 26));
}

TEST_F(Timers, RearmingBeforeExpiryRestartsThePeriod) {
    SetTimer(recorder.window, 52, 100);
    clock.Advance(60);
    // Setting the same id again drops the first due time of 100: armed at 60, the timer is next
    // due at 160.
    SetTimer(recorder.window, 52, 100);
    clock.Advance(99);
    EXPECT_TRUE(fired.empty());
    clock.Advance(1);
    EXPECT_EQ(fired, (Fires{{160, 52}}));
}

TEST_F(Timers, SeveralTimersFireInDueOrder) {
    SetTimer(recorder.window, 1, 30);
    SetTimer(recorder.window, 2, 20);
    SetTimer(recorder.window, 3, 5); // raised to the 10 ms minimum
    clock.Advance(50);
    // At 20, timer 2 was armed at 0 and timer 3 was re-armed at 10, so 2 comes first; at 30, timer
    // 1 from 0 precedes timer 3 from 20.
    const Fires expected{{10, 3}, {20, 2}, {20, 3}, {30, 1}, {30, 3}, {40, 2}, {40, 3}, {50, 3}};
    // Equal due times come in the order the timers were last armed.
    EXPECT_EQ(fired, expected);
}

TEST_F(Timers, HandlerMayKillAndRearm) {
    recorder.onMessage = [this](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_TIMER) {
            fired.emplace_back(clock.Now(), wParam);
            // Killing the timer in its own handler makes it fire once. Timer 55, armed at 1000, is
            // due at 2000, and the remaining 3000 ms bring nothing more.
            KillTimer(recorder.window, wParam);
            if (wParam == 54) {
                SetTimer(recorder.window, 55, 1000);
            }
        }
        return 0;
    };
    SetTimer(recorder.window, 54, 1000);
    clock.Advance(5000);
    EXPECT_EQ(fired, (Fires{{1000, 54}, {2000, 55}}));
}

TEST_F(Timers, SetFromAnotherThreadRunsOnTheOwnerFromTheCallTime) {
    clock.Advance(10);
    // The call is made at 10, so the timer is due at 60 and 110, and the clock stops at exactly
    // 110.
    std::thread([&] { EXPECT_TRUE(SetTimer(recorder.window, 7, 50)); }).join();
    clock.Advance(100);
    EXPECT_EQ(fired, (Fires{{60, 7}, {110, 7}}));
    EXPECT_EQ(recorder.Of(WM_TIMER)[0].thread, QThread::currentThread());

    std::thread([&] { EXPECT_TRUE(KillTimer(recorder.window, 7)); }).join();
    clock.Advance(100);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(Timers, GoneWindowLosesItsTimers) {
    auto other = std::make_unique<WindowRecorder>();
    SetTimer(other->window, 1, 10);
    other.reset();
    clock.Advance(100); // nothing to deliver to
    SUCCEED();
}

TEST_F(Timers, FireInsideANestedLoopWhenTimeMovesOnAnotherThread) {
    QEventLoop modal;
    recorder.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_TIMER) {
            fired.emplace_back(clock.Now(), wParam);
            if (fired.size() == 3) {
                modal.quit();
            }
        }
        return 0;
    };
    SetTimer(recorder.window, 9, 100);
    std::thread mover([&] {
        for (int i = 0; i < 3; ++i) {
            clock.Advance(100);
        }
    });
    QTimer::singleShot(10000, &modal, [&] { modal.exit(1); });
    EXPECT_EQ(modal.exec(), 0);
    mover.join();
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].second, WPARAM(9));
}

TEST(RealTimers, KeepFiringInsideANestedLoop) {
    WindowRecorder recorder;
    QEventLoop modal;
    int fires = 0;
    recorder.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message == WM_TIMER && ++fires == 3) {
            modal.quit();
        }
        return 0;
    };
    // Armed from inside the nested loop, so each of the three fires has to be delivered while
    // modal is running.
    QTimer::singleShot(0, &modal, [&] { SetTimer(recorder.window, 1, 10); });
    QTimer::singleShot(10000, &modal, [&] { modal.exit(1); });
    EXPECT_EQ(modal.exec(), 0);
    EXPECT_EQ(fires, 3);
    KillTimer(recorder.window, 1);
}

} // namespace
} // namespace velqor::win::test
