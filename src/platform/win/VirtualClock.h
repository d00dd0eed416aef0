#pragma once

// A clock that moves only when told. Advance steps from one due time to the next: at each it
// wakes the sleepers and timed waits that are due and fires the due alarms (timers) in order,
// then waits until every thread running on this clock is blocked again before it goes on.
// A thread runs on the clock from its first wait on it, or from its start when it was started
// with WorkerThread while this clock was set. While it waits for them, Advance keeps the
// calling thread's Qt events flowing, so that workers may send to its windows. An alarm of
// another thread runs in that thread's event loop, and Advance waits until it has run.

#include "platform/win/Clock.h"

#include <memory>

namespace velqor::win {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t startMs = 0);
    ~VirtualClock() override;

    std::int64_t Now() const override;
    void Sleep(std::int64_t ms) override;
    std::unique_ptr<Alarm> CreateAlarm(QObject* context, std::function<void()> onDue) override;
    std::shared_ptr<ClockThreadToken> PrepareThread() override;

    void Advance(std::int64_t ms);
    // How many due times Advance has stopped at so far, each a round of wake-ups.
    std::int64_t Steps() const;
    // Waits until every other thread running on this clock is blocked; time does not move.
    void Settle();

    struct State;

protected:
    bool Wait(ClockCondition& condition, std::unique_lock<std::mutex>& lock, std::int64_t timeoutMs,
              const std::function<bool()>& ready) override;
    void Notify(ClockCondition& condition) override;

private:
    std::shared_ptr<State> state_;
};

} // namespace velqor::win
