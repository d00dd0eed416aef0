/*
 * Plays the window's message loop on a virtual clock. Post may be called from any thread and puts
 * a message in both the queue and the log; Pump takes messages off the queue and hands each to the
 * link whose message range holds it. RunFor alternates between pumping, firing due timers and
 * advancing the clock. One mutex guards queue, log and timers, and it is released before a handler
 * runs, because handlers may post or set timers themselves.
 */
#include "emulator/EmulatedMainWindow.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace velqor::emulator {

namespace {

constexpr std::int64_t kPumpSliceMs = 50;

} // namespace

EmulatedMainWindow::EmulatedMainWindow(win::VirtualClock& clock)
    : clock_(clock) {}

void EmulatedMainWindow::Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    const PostedMessage posted{clock_.Now(), message, wParam, lParam};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(posted);
        log_.push_back(posted);
    }
    posted_.notify_all();
}

void EmulatedMainWindow::SetTimer(win::UINT_PTR id, win::UINT elapseMs) {
    std::lock_guard lock(mutex_);
    // Setting a timer that is already armed replaces it and counts its time afresh.
    timers_[id] = Timer{clock_.Now() + elapseMs, elapseMs};
}

void EmulatedMainWindow::KillTimer(win::UINT_PTR id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void EmulatedMainWindow::Pump() {
    for (;;) {
        std::optional<PostedMessage> next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return;
            }
            next = queue_.front();
            queue_.pop_front();
        }
        Deliver(*next);
    }
}

void EmulatedMainWindow::Deliver(const PostedMessage& message) {
    for (DeviceLink* link : links_) {
        const ModelDescriptor& model = link->Model();
        // Each page owns 16 message numbers from its base. A message outside the ranges of all
        // attached links is dropped here but stays in the log.
        if (message.message >= model.messageBase && message.message < model.messageBase + 16) {
            link->OnPageMessage(message.message, message.wParam, message.lParam);
            return;
        }
    }
}

bool EmulatedMainWindow::FireDueTimer() {
    win::UINT_PTR id = 0;
    {
        std::lock_guard lock(mutex_);
        // The earliest due timer goes first; among equals it is the lowest id, by the order of the
        // map.
        const auto due = std::ranges::min_element(
            timers_, [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (due == timers_.end() || due->second.due > clock_.Now()) {
            return false;
        }
        id = due->first;
        // Counted from the due time, not from now, so late timers catch up: due at 100 with period
        // 100, a timer seen at 350 fires three times and is next due at 400. This precedes the
        // handlers, so that their own SetTimer or KillTimer has the last word.
        due->second.due += due->second.period; // periodic until killed
    }
    if (windowTimers_ && windowTimers_(id)) {
        return true;
    }
    for (DeviceLink* link : links_) {
        if (link->OnTimer(id)) {
            break;
        }
    }
    return true;
}

void EmulatedMainWindow::RunFor(std::int64_t ms) {
    const std::int64_t end = clock_.Now() + ms;
    for (;;) {
        Pump();
        while (FireDueTimer()) {
            Pump();
        }
        const std::int64_t now = clock_.Now();
        if (now >= end) {
            break;
        }
        // Small steps, so that messages from other threads are handled while they send.
        std::int64_t next = std::min(end, now + kPumpSliceMs);
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, timer] : timers_) {
                // Stops at the next due time if it is nearer than the slice: at 0 with a timer due
                // at 30, the clock goes to 30, not 50.
                next = std::min(next, timer.due);
            }
        }
        clock_.Advance(std::max<std::int64_t>(next - now, 0));
    }
    clock_.Settle();
    Pump();
}

bool EmulatedMainWindow::WaitForMessage(win::UINT message, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const bool came = posted_.wait_for(lock, limit, [&] {
        // Only the queue is searched, so a message that was pumped earlier does not count, though
        // it is in the log.
        return std::ranges::any_of(queue_,
                                   [&](const PostedMessage& m) { return m.message == message; });
    });
    lock.unlock();
    Pump();
    return came;
}

std::vector<PostedMessage> EmulatedMainWindow::Messages() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<PostedMessage> EmulatedMainWindow::MessagesOf(win::UINT message) const {
    std::lock_guard lock(mutex_);
    std::vector<PostedMessage> found;
    for (const PostedMessage& m : log_) {
        if (m.message == message) {
            found.push_back(m);
        }
    }
    return found;
}

void EmulatedMainWindow::ClearMessages() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

bool EmulatedMainWindow::TimerArmed(win::UINT_PTR id) const {
    std::lock_guard lock(mutex_);
    return timers_.contains(id);
}

void ShutDownOnVirtualTime(DeviceLink& link, win::VirtualClock& clock) {
    std::atomic<bool> done{false};
    // Shutdown may wait on the virtual clock, which stands still unless someone moves it, so it
    // runs on its own thread while this one advances time.
    std::thread closer([&] {
        link.Shutdown();
        done = true;
    });
    while (!done) {
        clock.Advance(100);
    }
    closer.join();
}

} // namespace velqor::emulator
