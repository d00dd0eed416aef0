#pragma once

// The window timers of one thread, due on the program's clock. Used on that thread only.

#include "platform/win/Clock.h"
#include "platform/win/Messages.h"

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace velqor::win {

class TimerTable {
public:
    using Expired = std::function<void(HWND window, UINT_PTR id)>;

    TimerTable(QObject* context, Expired expired);

    // Periodic from startMs on; setting an armed id restarts its period.
    void Set(HWND window, UINT_PTR id, std::int64_t startMs, UINT elapseMs);
    bool Kill(HWND window, UINT_PTR id);
    void KillAll(HWND window);

private:
    struct Timer {
        HWND window;
        UINT_PTR id;
        std::int64_t period;
        std::int64_t due;
        std::uint64_t order;
    };

    void Fire();
    void Rearm();

    QObject* context_;
    Expired expired_;
    std::vector<Timer> timers_;
    std::unique_ptr<Alarm> alarm_;
    std::uint64_t alarmClock_ = 0;
    std::uint64_t nextOrder_ = 0;
};

} // namespace velqor::win
