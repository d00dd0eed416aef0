#pragma once

// Calls a function at once and then every period on the program's clock, on a thread of its
// own, until it is destroyed. Under a virtual clock the beats fall due as time is moved on.

#include "platform/win/Clock.h"
#include "platform/win/ThreadQueue.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace velqor::emulator {

class Heartbeat {
public:
    Heartbeat(std::int64_t periodMs, std::function<void()> beat);
    // Waits for a beat that is running.
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

private:
    void Run(std::int64_t periodMs, const std::function<void()>& beat);

    std::mutex mutex_;
    win::ClockCondition stopRequested_;
    bool stop_ = false;
    win::WorkerThread thread_; // last: it starts once the rest exists
};

} // namespace velqor::emulator
