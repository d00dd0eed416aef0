/*
 * Checks how device change subscriptions deliver events and how they end, using a fake backend in
 * place of real hardware. Adding or removing a device on the fake triggers the callbacks, which
 * record or count what they get. The later tests cover ending a subscription from inside its own
 * callback and from another thread while the callback runs.
 */
#include "emulator/FakeHidBackend.h"
#include "platform/hid/Backend.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace velqor::hid {
namespace {

using emulator::FakeHidBackend;
using emulator::ScopedBackend;
using emulator::UsbCollection;

using Change = std::pair<std::uint32_t, std::string>;

class DeviceChangesTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeHidBackend> backend = std::make_shared<FakeHidBackend>();
    // Declared after backend, so it is built from a ready pointer and destroyed first.
    ScopedBackend scope{backend};
    const DeviceInfo receiver = UsbCollection({.vendorId = 0x1D57, .productId = 0xFA60});
};

TEST_F(DeviceChangesTest, SubscribersSeeArrivalsAndRemovalsInOrder) {
    std::vector<Change> first, second;
    auto a = SubscribeDeviceChanges(
        [&](std::uint32_t event, const std::string& path) { first.emplace_back(event, path); });
    auto b = SubscribeDeviceChanges(
        [&](std::uint32_t event, const std::string& path) { second.emplace_back(event, path); });

    backend->Add({receiver, {}, {}, {}});
    backend->Remove(receiver.path);
    backend->Remove(receiver.path); // already gone: no second removal

    const std::vector<Change> expected = {{DBT_DEVICEARRIVAL, receiver.path},
                                          {DBT_DEVICEREMOVECOMPLETE, receiver.path}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

TEST_F(DeviceChangesTest, NothingArrivesAfterTheSubscriptionEnds) {
    int calls = 0;
    auto subscription = SubscribeDeviceChanges([&](std::uint32_t, const std::string&) { ++calls; });
    // Moving hands the subscription over and leaves the source empty. The arrival is still counted
    // through moved, the removal after the reset is not, which gives one call.
    auto moved = std::move(subscription);
    EXPECT_FALSE(subscription);
    backend->Add({receiver, {}, {}, {}});
    moved.reset();
    backend->Remove(receiver.path);
    EXPECT_EQ(calls, 1);
}

TEST_F(DeviceChangesTest, ACallbackMayEndItsOwnSubscription) {
    int calls = 0;
    // Declared before it is assigned, because the callback refers to it.
    DeviceChangeSubscription subscription;
    subscription = SubscribeDeviceChanges([&](std::uint32_t, const std::string&) {
        ++calls;
        // Runs inside the callback, so it must not wait for that same callback to return.
        subscription.reset();
    });
    backend->Add({receiver, {}, {}, {}});
    backend->Remove(receiver.path);
    EXPECT_EQ(calls, 1);
}

TEST_F(DeviceChangesTest, EndingASubscriptionWaitsForItsRunningCallback) {
    std::atomic<bool> entered = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    auto subscription = SubscribeDeviceChanges([&](std::uint32_t, const std::string&) {
        entered = true;
        // Holds the callback open until the test sets release.
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    // Runs on its own thread so the test thread stays free while the callback spins.
    std::thread notifier([&] { backend->Add({receiver, {}, {}, {}}); });
    // The closer may start only once the callback is known to be running, or there would be
    // nothing to wait for.
    while (!entered) {
        std::this_thread::yield();
    }
    std::thread closer([&] {
        subscription.reset();
        EXPECT_TRUE(finished);
    });
    // Whether this happens before or after the reset begins, finished must be true when the reset
    // returns.
    release = true;
    closer.join();
    notifier.join();
}

} // namespace
} // namespace velqor::hid
