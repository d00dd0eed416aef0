#pragma once

// A thread that runs a step every period of the program's clock until it is stopped. The step
// returns the wait before the next one.

#include "platform/win/Clock.h"
#include "platform/win/ThreadQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace velqor {

class PollThread {
public:
    // The first step runs after firstWaitMs.
    PollThread(std::int64_t firstWaitMs, std::function<std::int64_t()> step);
    // Stops the thread and waits for it; a running step finishes first.
    ~PollThread();
    PollThread(const PollThread&) = delete;
    PollThread& operator=(const PollThread&) = delete;

    win::DWORD Id() const { return thread_->Id(); }

private:
    void Run(std::int64_t firstWaitMs);

    std::function<std::int64_t()> step_;
    std::mutex mutex_;
    win::ClockCondition wake_;
    bool stop_ = false;
    std::unique_ptr<win::WorkerThread> thread_; // last: it starts when the rest is ready
};

} // namespace velqor
