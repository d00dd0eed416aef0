/*
 * Checks virtual time, in which sleeps and timed waits end as the test moves the clock, and the
 * real clock used when no virtual one is set. In the first three tests worker threads write plain
 * variables without a lock, and the test reads them right after Advance, Settle or Join. Those
 * calls must therefore return only when the workers have blocked again or ended.
 */
#include "VirtualTime.h"
#include "platform/win/ThreadQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace velqor::win::test {
namespace {

using Clocks = VirtualTime;

TEST_F(Clocks, SleepersWakeExactlyWhenTheirTimeComes) {
    std::vector<std::int64_t> woke;
    WorkerThread worker([&] {
        for (int i = 0; i < 10; ++i) {
            Sleep(500);
            woke.push_back(clock.Now());
        }
    });
    clock.Advance(499);
    EXPECT_TRUE(woke.empty());
    clock.Advance(1);
    EXPECT_EQ(woke, (std::vector<std::int64_t>{500}));
    // One call crosses nine more wake-ups, at 1000, 1500 and so on to 5000. Each must be served at
    // its own time and not at the end of the jump, while the clock itself ends at 500 + 10000 =
    // 10500.
    clock.Advance(10000);
    worker.Join();
    ASSERT_EQ(woke.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(woke[i], 500 * (i + 1));
    }
    EXPECT_EQ(clock.Now(), 10500);
}

TEST_F(Clocks, TimedWaitEndsAtItsTimeoutOrWhenNotified) {
    std::mutex mutex;
    ClockCondition condition;
    bool flag = false;
    std::int64_t timedOutAt = -1;
    std::int64_t notifiedAt = -1;
    bool timedOutResult = true;
    bool notifiedResult = false;
    WorkerThread timesOut([&] {
        std::unique_lock lock(mutex);
        timedOutResult = condition.WaitFor(lock, 250, [] { return false; });
        timedOutAt = clock.Now();
    });
    WorkerThread notified([&] {
        std::unique_lock lock(mutex);
        notifiedResult = condition.WaitFor(lock, 1000, [&] { return flag; });
        notifiedAt = clock.Now();
    });
    clock.Advance(100);
    {
        std::lock_guard guard(mutex);
        flag = true;
        condition.NotifyAll();
    }
    // The notified worker must have stored its result when this returns, because the next lines
    // read it before any Join. Time stays at 100.
    clock.Settle();
    EXPECT_TRUE(notifiedResult);
    EXPECT_EQ(notifiedAt, 100);
    // Goes on to 1100, yet the waiting worker must report 250, the moment its own limit ran out.
    clock.Advance(1000);
    timesOut.Join();
    notified.Join();
    EXPECT_FALSE(timedOutResult);
    EXPECT_EQ(timedOutAt, 250);
}

TEST_F(Clocks, AdvanceWaitsForAWokenWorkerToBlockAgain) {
    std::vector<std::int64_t> handled;
    WorkerThread worker([&] {
        MSG msg;
        while (GetMessage(&msg)) {
            Sleep(static_cast<std::int64_t>(msg.wParam));
            handled.push_back(clock.Now());
        }
    });
    PostThreadMessage(worker.Id(), WM_USER, 100, 0);
    PostThreadMessage(worker.Id(), WM_USER, 300, 0);
    // Both messages are queued at time 0. The first sleep ends at 100 and the second runs from
    // there to 400, so one is handled at 150 and both at 400.
    clock.Advance(150);
    EXPECT_EQ(handled, (std::vector<std::int64_t>{100}));
    clock.Advance(250);
    EXPECT_EQ(handled, (std::vector<std::int64_t>{100, 400}));
    // WM_QUIT makes GetMessage return false; without it the worker would wait for more messages
    // and Join would not return.
    PostThreadMessage(worker.Id(), WM_QUIT, 0, 0);
    worker.Join();
}

TEST(Clock, RealClockIsTheDefaultAndComesBack) {
    EXPECT_NE(dynamic_cast<RealClock*>(&GetClock()), nullptr);
    {
        VirtualClock clock(1000);
        SetClock(&clock);
        EXPECT_EQ(&GetClock(), &clock);
        EXPECT_EQ(GetClock().Now(), 1000);
    } // a clock that goes away stops being the program's clock
    EXPECT_NE(dynamic_cast<RealClock*>(&GetClock()), nullptr);
    const std::int64_t before = GetClock().Now();
    // Two reads may fall in the same tick, so equal values pass.
    EXPECT_GE(GetClock().Now(), before);
}

} // namespace
} // namespace velqor::win::test
