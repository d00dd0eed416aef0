#pragma once

// The main window as the link sees it, for tests: messages and timers on a virtual clock, the
// test's thread standing in for the UI thread. Page messages and timers go to the attached link;
// every posted message is logged with its virtual time.

#include "link/DeviceLink.h"
#include "link/LinkHost.h"
#include "platform/win/VirtualClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace velqor::emulator {

struct PostedMessage {
    std::int64_t timeMs;
    win::UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
};

class EmulatedMainWindow final : public LinkHost {
public:
    explicit EmulatedMainWindow(win::VirtualClock& clock);

    // The link whose page blocks this window routes, in place of those attached before.
    void Attach(DeviceLink* link) { links_ = {link}; }
    // One more page's link, beside those attached before.
    void AttachAnother(DeviceLink* link) { links_.push_back(link); }
    // The window's own timers (those of no page block); the handler tells whether it took one.
    void SetWindowTimerHandler(std::function<bool(win::UINT_PTR)> handler) {
        windowTimers_ = std::move(handler);
    }

    void Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void SetTimer(win::UINT_PTR id, win::UINT elapseMs) override;
    void KillTimer(win::UINT_PTR id) override;

    // UI thread: delivers the queued messages in order.
    void Pump();
    // Moves virtual time on by `ms`, firing the timers that fall due and pumping the queue.
    void RunFor(std::int64_t ms);
    // Waits (in real time, bounded) until a message posted from another thread is queued that
    // matches; then pumps. False when none came.
    bool WaitForMessage(win::UINT message,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::vector<PostedMessage> Messages() const;
    std::vector<PostedMessage> MessagesOf(win::UINT message) const;
    void ClearMessages();
    bool TimerArmed(win::UINT_PTR id) const;

private:
    struct Timer {
        std::int64_t due;
        win::UINT period;
    };

    void Deliver(const PostedMessage& message);
    bool FireDueTimer();

    win::VirtualClock& clock_;
    std::vector<DeviceLink*> links_;
    std::function<bool(win::UINT_PTR)> windowTimers_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedMessage> queue_;
    std::vector<PostedMessage> log_;
    std::map<win::UINT_PTR, Timer> timers_;
};

// Shuts the link down as the program does, moving virtual time on meanwhile, so that a request
// that is still running finishes.
void ShutDownOnVirtualTime(DeviceLink& link, win::VirtualClock& clock);

} // namespace velqor::emulator
