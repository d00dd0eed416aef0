/*
 * Delivers posted values to registered callbacks, one at a time, on a single thread. One mutex
 * guards the queue, the callback table and the id being delivered. Run releases it around each
 * callback, so a callback may itself register, unregister or post. Values still queued when the
 * destructor sets the stop flag are dropped.
 */
#include "NotificationDispatcher.h"

namespace velqor::ble {

NotificationDispatcher::~NotificationDispatcher() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

GattEventHandle NotificationDispatcher::Register(GattValueCallback callback) {
    const std::lock_guard lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    const std::uint64_t id = m_nextId++;
    m_callbacks.emplace(id, std::move(callback));
    return GattEventHandle{id};
}

bool NotificationDispatcher::Unregister(GattEventHandle handle) {
    if (!handle)
        return false;
    std::unique_lock lock(m_mutex);
    const bool existed = m_callbacks.erase(handle.id) > 0;
    // Waits until this registration's callback, if it is running now, has returned. On the
    // delivery thread that would mean waiting for itself, so the wait is skipped.
    if (std::this_thread::get_id() != m_thread.get_id())
        m_delivered.wait(lock, [&] { return m_delivering != handle.id; });
    return existed;
}

void NotificationDispatcher::Post(GattEventHandle handle, std::vector<std::uint8_t> value) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_callbacks.contains(handle.id))
            return;
        m_queue.emplace_back(handle.id, std::move(value));
    }
    m_wake.notify_one();
}

void NotificationDispatcher::Run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        auto [id, value] = std::move(m_queue.front());
        m_queue.pop_front();
        const auto found = m_callbacks.find(id);
        if (found == m_callbacks.end() || !found->second)
            continue;
        // The copy stays valid when the callback unregisters itself, which erases the map entry
        // while it runs.
        const GattValueCallback callback = found->second;
        m_delivering = id;
        lock.unlock();
        callback(value);
        lock.lock();
        m_delivering = 0;
        m_delivered.notify_all();
    }
}

} // namespace velqor::ble
