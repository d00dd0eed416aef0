/*
 * Alternates between a wait that can be interrupted and one call of the step, until the destructor
 * sets stop_ or the step returns a negative wait.
 */
#include "link/receivers/PollThread.h"

namespace velqor {

PollThread::PollThread(std::int64_t firstWaitMs, std::function<std::int64_t()> step)
    : step_(std::move(step))
    , thread_(std::make_unique<win::WorkerThread>([this, firstWaitMs] { Run(firstWaitMs); })) {}

PollThread::~PollThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.NotifyAll();
    thread_->Join();
}

void PollThread::Run(std::int64_t firstWaitMs) {
    std::int64_t waitMs = firstWaitMs;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.WaitFor(lock, waitMs, [this] { return stop_; })) {
                return;
            }
        }
        // Runs without the mutex, so the destructor can set stop_ during a long step; the next
        // wait then sees it.
        waitMs = step_();
        if (waitMs < 0) {
            return;
        }
    }
}

} // namespace velqor
