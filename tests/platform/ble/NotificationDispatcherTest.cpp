/*
 * Checks that a dispatcher hands posted values to registered callbacks in order on a thread of its
 * own, and that unregistering ends delivery, even from within the callback. The tests register a
 * callback that stores into an inbox, post from the test thread and block until enough has
 * arrived; the inbox's mutex guards what the two threads share.
 */
#include "NotificationDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velqor::ble {
namespace {

using namespace std::chrono_literals;

// Collects what a callback receives and lets the test wait for a count (a guard against hangs,
// not a timing assumption).
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> firstBytes;
    std::thread::id thread;

    void Take(std::span<const std::uint8_t> value) {
        const std::lock_guard lock(mutex);
        // Needs at least one byte, since front() on an empty span is undefined; the posts below
        // all carry one or more.
        firstBytes.push_back(value.front());
        thread = std::this_thread::get_id();
        changed.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return firstBytes.size() >= count; });
    }
    std::size_t Count() {
        const std::lock_guard lock(mutex);
        return firstBytes.size();
    }
    GattValueCallback Callback() {
        return [this](std::span<const std::uint8_t> value) { Take(value); };
    }
};

class NotificationDispatcherTest : public ::testing::Test {
protected:
    Inbox inbox;
    NotificationDispatcher dispatcher; // stops before the inbox goes
};

TEST_F(NotificationDispatcherTest, DeliversInOrderOnItsOwnThread) {
    const GattEventHandle handle = dispatcher.Register(inbox.Callback());
    for (int i = 0; i < 100; ++i)
        dispatcher.Post(handle, {static_cast<std::uint8_t>(i), 0, 0, 0});
    ASSERT_TRUE(inbox.WaitFor(100));
    // Read without the lock: all 100 posted values have arrived, so nothing writes to the inbox
    // any more.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(inbox.firstBytes[i], i);
    EXPECT_NE(inbox.thread, std::this_thread::get_id());
}

TEST_F(NotificationDispatcherTest, NothingArrivesAfterUnregister) {
    const GattEventHandle handle = dispatcher.Register(inbox.Callback());
    for (int i = 0; i < 50; ++i)
        dispatcher.Post(handle, {1});
    EXPECT_TRUE(dispatcher.Unregister(handle));
    // Anything from 0 to 50 of the values may have been delivered by now, so the test compares
    // against this count, not a fixed one.
    const std::size_t seen = inbox.Count();
    dispatcher.Post(handle, {2});
    EXPECT_FALSE(dispatcher.Unregister(handle));
    EXPECT_FALSE(dispatcher.Unregister(GattEventHandle{}));

    // A second registration's value is delivered after anything left of the first.
    Inbox other;
    const GattEventHandle next = dispatcher.Register(other.Callback());
    dispatcher.Post(next, {3});
    ASSERT_TRUE(other.WaitFor(1));
    EXPECT_EQ(inbox.Count(), seen);
    dispatcher.Unregister(next);
}

TEST_F(NotificationDispatcherTest, CallbackMayUnregisterItself) {
    // Declared first so that the lambda can refer to it; the value is posted only once Register's
    // result is stored here.
    GattEventHandle handle;
    handle = dispatcher.Register([&](std::span<const std::uint8_t> v) {
        // Unregistering before Take means that when WaitFor returns, the handle is already gone
        // and the check below cannot race.
        dispatcher.Unregister(handle);
        inbox.Take(v);
    });
    dispatcher.Post(handle, {7});
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_FALSE(dispatcher.Unregister(handle));
}

} // namespace
} // namespace velqor::ble
