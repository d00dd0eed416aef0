#pragma once

// Hands value-changed notifications to their callbacks on a thread of its own, in the order they
// were posted, so that a slow callback never holds up the thread that talks to the device.

#include "GattTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velqor::ble {

class NotificationDispatcher {
public:
    NotificationDispatcher() = default;
    ~NotificationDispatcher();
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    // Starts the delivery thread on first use.
    GattEventHandle Register(GattValueCallback callback);
    // True when the registration existed. Once this returns its callback no longer runs, unless
    // it is called from that callback itself.
    bool Unregister(GattEventHandle handle);
    // Any thread; a value for an unknown registration is dropped.
    void Post(GattEventHandle handle, std::vector<std::uint8_t> value);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_delivered;
    std::deque<std::pair<std::uint64_t, std::vector<std::uint8_t>>> m_queue;
    std::unordered_map<std::uint64_t, GattValueCallback> m_callbacks;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_delivering = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace velqor::ble
