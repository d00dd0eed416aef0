/*
 * A worker thread alternates between the beat and a wait that the destructor can cut short; the
 * mutex guards the stop flag they share.
 */
#include "emulator/Heartbeat.h"

namespace velqor::emulator {

Heartbeat::Heartbeat(std::int64_t periodMs, std::function<void()> beat)
    : thread_([this, periodMs, beat = std::move(beat)] { Run(periodMs, beat); }) {}

Heartbeat::~Heartbeat() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopRequested_.NotifyAll();
    thread_.Join();
}

void Heartbeat::Run(std::int64_t periodMs, const std::function<void()>& beat) {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Released during the beat, so the destructor can set the flag meanwhile; the next wait
        // then ends at once.
        lock.unlock();
        beat();
        lock.lock();
        stopRequested_.WaitFor(lock, periodMs, [this] { return stop_; });
    }
}

} // namespace velqor::emulator
