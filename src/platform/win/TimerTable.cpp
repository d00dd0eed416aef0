/*
 * Runs a thread's periodic timers from a flat list with one clock alarm set for the earliest due
 * time. Each change of the list ends in Rearm, which moves that alarm; when it goes off, Fire
 * reports the due timers one by one through the callback, earliest first, and rearms.
 */
#include "platform/win/TimerTable.h"

#include <algorithm>

namespace velqor::win {

namespace {

// Win32 bounds of a timer's period.
constexpr UINT kMinimumElapse = 10;
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

} // namespace

TimerTable::TimerTable(QObject* context, Expired expired)
    : context_(context)
    , expired_(std::move(expired)) {}

void TimerTable::Set(HWND window, UINT_PTR id, std::int64_t startMs, UINT elapseMs) {
    // A period of 3 becomes 10; the lower bound also keeps Fire from looping on a timer whose due
    // time does not move.
    const std::int64_t period = std::clamp(elapseMs, kMinimumElapse, kMaximumElapse);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers_.end()) {
        timers_.push_back({window, id, period, startMs + period, ++nextOrder_});
    } else {
        it->period = period;
        it->due = startMs + period;
        it->order = ++nextOrder_;
    }
    Rearm();
}

bool TimerTable::Kill(HWND window, UINT_PTR id) {
    const auto removed =
        std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
    Rearm();
    return removed > 0;
}

void TimerTable::KillAll(HWND window) {
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
    Rearm();
}

void TimerTable::Fire() {
    const std::int64_t now = GetClock().Now();
    // The search starts afresh for each timer, since the callback may add or remove entries and so
    // invalidate iterators.
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->due <= now &&
                (next == timers_.end() ||
                 std::pair(it->due, it->order) < std::pair(next->due, next->order))) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        // Expirations missed while late are not made up, as a window gets one WM_TIMER at most.
        next->due += next->period;
        // With period 100, due time 100 and now 350, the next due time 200 has passed too, so it
        // becomes 450.
        if (next->due <= now) {
            next->due = now + next->period;
        }
        next->order = ++nextOrder_;
        expired_(next->window, next->id); // may change the table
    }
    Rearm();
}

void TimerTable::Rearm() {
    if (timers_.empty()) {
        alarm_.reset();
        alarmClock_ = 0;
        return;
    }
    Clock& clock = GetClock();
    // An alarm belongs to the clock that made it, so a changed serial calls for a new one.
    if (clock.Serial() != alarmClock_) {
        alarm_ = clock.CreateAlarm(context_, [this] { Fire(); });
        alarmClock_ = clock.Serial();
    }
    const auto first =
        std::min_element(timers_.begin(), timers_.end(),
                         [](const Timer& a, const Timer& b) { return a.due < b.due; });
    alarm_->SetDue(first->due);
}

} // namespace velqor::win
