#pragma once

// The one source of time for every sleep, timer and timed wait. The program runs on the real
// clock; tests install a VirtualClock and move time by hand.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace velqor::win {

class Clock;

// A one-shot wake-up at an absolute clock time, delivered on the thread of its context object.
class Alarm {
public:
    virtual ~Alarm() = default;
    virtual void SetDue(std::int64_t dueMs) = 0;
    virtual void Cancel() = 0;
};

// Counts a thread as running on a clock from before it starts; the new thread adopts it.
class ClockThreadToken {
public:
    virtual ~ClockThreadToken() = default;
    virtual void Adopt() = 0;
};

// A condition variable whose timed waits follow the program's clock. State that the predicate
// reads must be changed under the same mutex that the waiter holds.
class ClockCondition {
public:
    // With `lock` held: waits until ready() is true or timeoutMs passes (negative: no limit).
    // Returns ready().
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::int64_t timeoutMs,
                 const std::function<bool()>& ready);
    void NotifyAll();

private:
    friend class Clock;
    std::condition_variable_any cv_;
};

class Clock {
public:
    Clock();
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Unique among all clocks made in this process, even when one takes a gone one's address.
    std::uint64_t Serial() const { return serial_; }

    // Milliseconds since an arbitrary start; never goes back.
    virtual std::int64_t Now() const = 0;
    virtual void Sleep(std::int64_t ms) = 0;

    // Calls onDue on the thread of context when the alarm's due time is reached.
    virtual std::unique_ptr<Alarm> CreateAlarm(QObject* context, std::function<void()> onDue) = 0;
    // Null when the clock does not track threads.
    virtual std::shared_ptr<ClockThreadToken> PrepareThread() { return nullptr; }

protected:
    friend class ClockCondition;
    virtual bool Wait(ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                      std::int64_t timeoutMs, const std::function<bool()>& ready) = 0;
    virtual void Notify(ClockCondition& condition) = 0;
    static std::condition_variable_any& ConditionOf(ClockCondition& condition) {
        return condition.cv_;
    }

private:
    const std::uint64_t serial_;
};

class RealClock final : public Clock {
public:
    std::int64_t Now() const override;
    void Sleep(std::int64_t ms) override;
    std::unique_ptr<Alarm> CreateAlarm(QObject* context, std::function<void()> onDue) override;

protected:
    bool Wait(ClockCondition& condition, std::unique_lock<std::mutex>& lock, std::int64_t timeoutMs,
              const std::function<bool()>& ready) override;
    void Notify(ClockCondition& condition) override;
};

// The clock the program uses; the real clock unless one was set.
Clock& GetClock();
// Null restores the real clock. The clock must outlive its use.
void SetClock(Clock* clock);

inline void Sleep(std::int64_t ms) {
    GetClock().Sleep(ms);
}

} // namespace velqor::win
