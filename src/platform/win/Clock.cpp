/*
 * Puts sleeps, alarms and timed waits behind a clock that can be swapped. A ClockCondition asks
 * GetClock anew for each wait and each notification, so a swap during a wait would send the
 * notification to another clock than the one waiting. The real clock uses the steady clock,
 * standard condition variables and Qt timers.
 */
#include "platform/win/Clock.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace velqor::win {

namespace {

// A single-shot Qt timer of the context's thread (the alarm is made and used there), so that it
// also fires inside nested event loops.
class RealAlarm final : public Alarm {
public:
    RealAlarm(const RealClock& clock, QObject* context, std::function<void()> onDue)
        : clock_(clock) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        // With context as the receiver, onDue runs in its thread, and the connection ends when
        // context is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, context, std::move(onDue));
    }

    void SetDue(std::int64_t dueMs) override {
        // A due time already past gives 0 and fires once the event loop runs. The upper bound,
        // about 24.8 days, keeps the wait within the int that QTimer takes. Starting a running
        // timer replaces its earlier due time.
        const std::int64_t wait = std::clamp<std::int64_t>(dueMs - clock_.Now(), 0, INT32_MAX);
        timer_.start(static_cast<int>(wait));
    }
    void Cancel() override { timer_.stop(); }

private:
    const RealClock& clock_;
    QTimer timer_;
};

RealClock& TheRealClock() {
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> currentClock{nullptr};
std::atomic<std::uint64_t> nextSerial{1};

} // namespace

Clock::Clock()
    : serial_(nextSerial++) {}

bool ClockCondition::WaitFor(std::unique_lock<std::mutex>& lock, std::int64_t timeoutMs,
                             const std::function<bool()>& ready) {
    return GetClock().Wait(*this, lock, timeoutMs, ready);
}

void ClockCondition::NotifyAll() {
    GetClock().Notify(*this);
}

std::int64_t RealClock::Now() const {
    using namespace std::chrono;
    // The first call fixes the zero point, and later calls count from it.
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

void RealClock::Sleep(std::int64_t ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

std::unique_ptr<Alarm> RealClock::CreateAlarm(QObject* context, std::function<void()> onDue) {
    return std::make_unique<RealAlarm>(*this, context, std::move(onDue));
}

bool RealClock::Wait(ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                     std::int64_t timeoutMs, const std::function<bool()>& ready) {
    auto& cv = ConditionOf(condition);
    // An empty predicate counts as not ready: a timed wait then runs its full length and returns
    // false.
    const auto isReady = [&] { return ready && ready(); };
    if (timeoutMs < 0) {
        cv.wait(lock, isReady);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), isReady);
}

void RealClock::Notify(ClockCondition& condition) {
    ConditionOf(condition).notify_all();
}

Clock& GetClock() {
    // Pairs with the release store in SetClock, so a thread that sees a new pointer also sees the
    // clock behind it fully built.
    Clock* clock = currentClock.load(std::memory_order_acquire);
    return clock ? *clock : TheRealClock();
}

void SetClock(Clock* clock) {
    currentClock.store(clock, std::memory_order_release);
}

} // namespace velqor::win
