/*
 * Implements a clock whose time, once set at construction, moves only in Advance. It counts the
 * threads on the clock that are not blocked in a wait: a thread joins at its first Wait or through
 * a token made before it starts, and Wait takes it off the count while it sleeps. Advance jumps to
 * the next deadline or alarm, puts the woken threads back on the count, delivers the alarms and
 * calls Settle, which waits until the others are blocked again. One mutex guards this shared
 * state.
 */
#include "platform/win/VirtualClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <limits>
#include <vector>

namespace velqor::win {

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// The flag tells whether this thread is already taken out of State::running, so that repeated
// Block or Unblock calls count it once.
struct Participant {
    bool blocked = false;
};

struct Waiter {
    ClockCondition* condition;
    std::int64_t deadline;
    Participant* participant;
};

struct AlarmRecord {
    std::int64_t due = kNever;
    std::uint64_t order = 0;
    std::function<void()> onDue;
    QPointer<QObject> context;
    bool alive = true;
};

// Locks the waiter's mutex and then the clock's, so that a wait releases both at once.
struct BothLocks {
    std::mutex& outer;
    std::mutex& inner;
    void lock() {
        outer.lock();
        inner.lock();
    }
    void unlock() {
        inner.unlock();
        outer.unlock();
    }
};

} // namespace

struct VirtualClock::State {
    std::mutex mutex;
    std::condition_variable idle; // a participant blocked or left
    std::int64_t now = 0;
    int running = 0; // participants not blocked in a wait
    bool closed = false;
    std::vector<Waiter*> waiters;
    std::vector<std::shared_ptr<AlarmRecord>> alarms;
    std::uint64_t nextOrder = 0;
    std::int64_t steps = 0;

    // Block and Unblock need the mutex held. Unblock does not notify, since Settle waits for the
    // count to fall.
    void Block(Participant& p) {
        if (!p.blocked) {
            p.blocked = true;
            --running;
            idle.notify_all();
        }
    }
    void Unblock(Participant& p) {
        if (p.blocked) {
            p.blocked = false;
            ++running;
        }
    }
};

namespace {

using State = VirtualClock::State;

// The calling thread's membership of a virtual clock; it leaves when the thread ends.
struct ThreadSlot {
    // Weak, so a thread that outlives the clock does not hold its state, and has no count to
    // correct once that is gone.
    std::weak_ptr<State> state;
    std::unique_ptr<Participant> participant;

    ~ThreadSlot() { Leave(); }

    void Leave() {
        if (auto s = state.lock()) {
            std::lock_guard guard(s->mutex);
            if (!participant->blocked) {
                --s->running;
                s->idle.notify_all();
            }
        }
        participant.reset();
        state.reset();
    }

    Participant* Of(const std::shared_ptr<State>& s) {
        return state.lock() == s ? participant.get() : nullptr;
    }
};

thread_local ThreadSlot slot;

Participant& Join(const std::shared_ptr<State>& s) {
    if (Participant* p = slot.Of(s)) {
        return *p;
    }
    slot.Leave();
    {
        std::lock_guard guard(s->mutex);
        ++s->running;
    }
    slot.state = s;
    slot.participant = std::make_unique<Participant>();
    return *slot.participant;
}

// Holds a place in the running count from before the thread starts, so that Settle cannot find the
// clock idle while the thread is still on its way to its first wait. Adopt hands the place to the
// thread's slot; a token that is not adopted gives it back on destruction.
class VirtualThreadToken final : public ClockThreadToken {
public:
    explicit VirtualThreadToken(std::shared_ptr<State> state)
        : state_(std::move(state))
        , participant_(std::make_unique<Participant>()) {
        std::lock_guard guard(state_->mutex);
        ++state_->running;
    }
    ~VirtualThreadToken() override {
        if (participant_) {
            std::lock_guard guard(state_->mutex);
            --state_->running;
            state_->idle.notify_all();
        }
    }

    void Adopt() override {
        slot.Leave();
        slot.state = state_;
        slot.participant = std::move(participant_);
    }

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<Participant> participant_;
};

class VirtualAlarm final : public Alarm {
public:
    VirtualAlarm(std::shared_ptr<State> state, QObject* context, std::function<void()> onDue)
        : state_(std::move(state))
        , record_(std::make_shared<AlarmRecord>()) {
        record_->onDue = std::move(onDue);
        record_->context = context;
        std::lock_guard guard(state_->mutex);
        state_->alarms.push_back(record_);
    }
    ~VirtualAlarm() override {
        std::lock_guard guard(state_->mutex);
        // Advance may already have taken this record out for delivery; the flag makes that
        // delivery skip it.
        record_->alive = false;
        std::erase(state_->alarms, record_);
    }

    void SetDue(std::int64_t dueMs) override {
        std::lock_guard guard(state_->mutex);
        record_->due = dueMs;
        // A fresh number each time makes alarms with the same due time run in the order they were
        // set.
        record_->order = ++state_->nextOrder;
    }
    void Cancel() override {
        std::lock_guard guard(state_->mutex);
        record_->due = kNever;
    }

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<AlarmRecord> record_;
};

// Runs the alarm on its context's thread: at once when that is this thread, else through that
// thread's event loop, waiting until it ran there.
void Deliver(const std::shared_ptr<State>& state, const std::shared_ptr<AlarmRecord>& record) {
    QObject* context = record->context;
    if (!context) {
        return;
    }
    auto fire = [state, record] {
        bool alive = false;
        {
            std::lock_guard guard(state->mutex);
            alive = record->alive;
        }
        // Called without the mutex, since the callback may set its alarm again or read the time,
        // and both lock it.
        if (alive) {
            record->onDue();
        }
    };
    if (context->thread() == QThread::currentThread()) {
        fire();
    } else {
        // Ends when it ran, or when it was dropped with its context.
        auto ran = std::make_shared<std::promise<void>>();
        std::future<void> finished = ran->get_future();
        QMetaObject::invokeMethod(
            context,
            [fire, ran] {
                fire();
                ran->set_value();
            },
            Qt::QueuedConnection);
        finished.wait();
    }
}

bool CanPumpEvents() {
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance();
}

} // namespace

VirtualClock::VirtualClock(std::int64_t startMs)
    : state_(std::make_shared<State>()) {
    state_->now = startMs;
}

VirtualClock::~VirtualClock() {
    if (&GetClock() == this) {
        SetClock(nullptr);
    }
    std::lock_guard guard(state_->mutex);
    // Each woken wait sees this flag and returns; its own copy of the state pointer keeps the
    // mutex alive beyond the clock.
    state_->closed = true;
    for (Waiter* waiter : state_->waiters) {
        ConditionOf(*waiter->condition).notify_all();
    }
}

std::int64_t VirtualClock::Now() const {
    std::lock_guard guard(state_->mutex);
    return state_->now;
}

std::int64_t VirtualClock::Steps() const {
    std::lock_guard guard(state_->mutex);
    return state_->steps;
}

void VirtualClock::Sleep(std::int64_t ms) {
    // A negative time would otherwise mean a wait without deadline.
    if (ms <= 0) {
        return;
    }
    std::mutex mutex;
    ClockCondition condition;
    std::unique_lock lock(mutex);
    Wait(condition, lock, ms, nullptr);
}

std::unique_ptr<Alarm> VirtualClock::CreateAlarm(QObject* context, std::function<void()> onDue) {
    return std::make_unique<VirtualAlarm>(state_, context, std::move(onDue));
}

std::shared_ptr<ClockThreadToken> VirtualClock::PrepareThread() {
    return std::make_shared<VirtualThreadToken>(state_);
}

// Needs the caller's lock held, and returns true if ready() was met, false at the deadline or when
// the clock closes. ready() runs under the clock's mutex too, so it must not call the clock. It is
// tested before the time, so a condition met exactly at the deadline still counts.
bool VirtualClock::Wait(ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                        std::int64_t timeoutMs, const std::function<bool()>& ready) {
    const std::shared_ptr<State> state = state_;
    Participant& self = Join(state);
    std::unique_lock clockLock(state->mutex);
    // At time 100 a timeout of 50 gives 150; a timeout of 0 tests ready() once and returns.
    const std::int64_t deadline = timeoutMs < 0 ? kNever : state->now + timeoutMs;
    Waiter waiter{&condition, deadline, &self};
    state->waiters.push_back(&waiter);
    bool result = false;
    for (;;) {
        if (ready && ready()) {
            result = true;
            break;
        }
        if (state->now >= deadline || state->closed) {
            break;
        }
        state->Block(self);
        BothLocks both{*lock.mutex(), state->mutex};
        // A notifier holds the clock's mutex, which is kept from the test until the wait begins,
        // so no wake-up falls between them.
        ConditionOf(condition).wait(both);
        state->Unblock(self);
    }
    std::erase(state->waiters, &waiter);
    return result;
}

// Waiters are counted as running here and not when they wake, or Settle could see the clock idle
// while they still have work to do. A waiter whose ready() fails blocks again.
void VirtualClock::Notify(ClockCondition& condition) {
    std::lock_guard guard(state_->mutex);
    for (Waiter* waiter : state_->waiters) {
        if (waiter->condition == &condition) {
            state_->Unblock(*waiter->participant);
        }
    }
    ConditionOf(condition).notify_all();
}

// With time at 0, an alarm at 30 and a sleeper due at 70, Advance(100) stops at 30 and 70 and ends
// at 100, which makes two steps. A negative ms counts as 0 and still serves what is due now.
void VirtualClock::Advance(std::int64_t ms) {
    State& s = *state_;
    std::int64_t target = 0;
    {
        std::lock_guard guard(s.mutex);
        target = s.now + std::max<std::int64_t>(ms, 0);
    }
    // Threads still running may be about to wait, and their deadlines must count from the present
    // time.
    Settle();
    for (;;) {
        std::vector<std::shared_ptr<AlarmRecord>> due;
        {
            std::lock_guard guard(s.mutex);
            std::int64_t next = kNever;
            for (const Waiter* waiter : s.waiters) {
                next = std::min(next, waiter->deadline);
            }
            for (const auto& alarm : s.alarms) {
                next = std::min(next, alarm->due);
            }
            if (next > target) {
                s.now = target;
                break;
            }
            s.now = std::max(s.now, next);
            ++s.steps;
            for (Waiter* waiter : s.waiters) {
                if (waiter->deadline <= s.now) {
                    s.Unblock(*waiter->participant);
                    ConditionOf(*waiter->condition).notify_all();
                }
            }
            for (const auto& alarm : s.alarms) {
                if (alarm->due <= s.now) {
                    due.push_back(alarm);
                }
            }
            std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
                return std::pair(a->due, a->order) < std::pair(b->due, b->order);
            });
            for (const auto& alarm : due) {
                // Cleared before delivery, so that a new due time set by the callback is kept.
                alarm->due = kNever;
            }
        }
        for (const auto& alarm : due) {
            Deliver(state_, alarm);
        }
        Settle();
    }
    Settle();
}

void VirtualClock::Settle() {
    State& s = *state_;
    Participant* self = slot.Of(state_);
    const bool pump = CanPumpEvents();
    // The caller does not wait for itself when it is a running participant.
    const auto othersRunning = [&] { return s.running - (self && !self->blocked ? 1 : 0); };
    for (;;) {
        if (pump) {
            QCoreApplication::processEvents();
        }
        std::unique_lock lock(s.mutex);
        if (othersRunning() <= 0) {
            if (!pump) {
                return;
            }
            // Events the others posted before they blocked may wake them again.
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
            if (othersRunning() <= 0) {
                return;
            }
        }
        if (pump) {
            // The short limit brings the loop back to processEvents, as queued events do not
            // signal idle.
            s.idle.wait_for(lock, std::chrono::milliseconds(1));
        } else {
            s.idle.wait(lock, [&] { return othersRunning() <= 0; });
        }
    }
}

} // namespace velqor::win
