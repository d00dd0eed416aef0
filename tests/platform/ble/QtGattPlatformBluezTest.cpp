// The Qt platform against a stand-in for BlueZ on a private system bus.

#include "CBleGattLink.h"
#include "FakeBluez.h"
#include "QtGattPlatform.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velqor::ble {
namespace {

using testing::FakeBluez;
using testing::WhileServing;

const QString kBase = QStringLiteral("-0000-1000-8000-00805f9b34fb");

// Gives each test a fresh fake BlueZ with three devices: a connected keyboard, a connected mouse
// with a write and a notify characteristic, and a second mouse with the same ids that is not
// connected. The bus underneath is shared by the whole suite.
class QtGattPlatformBluezTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::EnsureCoreApplication();
        // Qt takes BlueZ's D-Bus GATT interface from this version on.
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
        address = testing::StartPrivateSystemBus();
    }

    static void TearDownTestSuite() { testing::StopPrivateSystemBus(); }

    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "Qt is not built for ThreadSanitizer: its cross-thread event hand-off "
                        "shows as races";
#endif
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the stand-in BlueZ runs in this process: its replies and the link's calls "
                        "fill Qt's D-Bus type signature cache from two threads, which Qt does not "
                        "guard";
#endif
        // An empty address means the private bus did not start; the check comes before anything
        // tries to use it.
        if (address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
        bluez = std::make_unique<FakeBluez>(address);
        const QString keyboard =
            bluez->AddDevice(QStringLiteral("0A:0B:0C:0D:0E:0F"), QStringLiteral("Keyboard"), true,
                             QStringLiteral("bluetooth:v000Fp1234d0001"));
        // The keyboard offers the same service UUID as the mouse, so the service alone does not
        // single the mouse out; the vendor and product tokens have to.
        bluez->AddService(keyboard, QStringLiteral("/service0020"), "0000fee0" + kBase);
        mouse = bluez->AddDevice(QStringLiteral("C0:FF:EE:00:02:72"), QStringLiteral("KX-J"), true,
                                 QStringLiteral("usb:v045Ep0272d0001"));
        bluez->AddService(mouse, QStringLiteral("/service000a"), "0000180f" + kBase);
        const QString vendor =
            bluez->AddService(mouse, QStringLiteral("/service0010"), "0000fee0" + kBase);
        writeCharacteristic = bluez->AddCharacteristic(vendor, QStringLiteral("/char0011"),
                                                       "0000fee3" + kBase, {"write"});
        notifyCharacteristic = bluez->AddCharacteristic(vendor, QStringLiteral("/char0013"),
                                                        "0000fee4" + kBase, {"notify"});
        // 00002902 is the standard Client Characteristic Configuration descriptor, through which a
        // client turns notifications on.
        bluez->AddDescriptor(notifyCharacteristic, QStringLiteral("/desc0015"), "00002902" + kBase);
        // Same name and ids as the mouse above, but another address and not connected: it must be
        // listed as a device yet add no service path.
        const QString away =
            bluez->AddDevice(QStringLiteral("C0:FF:EE:00:12:72"), QStringLiteral("KX-J"), false,
                             QStringLiteral("usb:v045Ep0272d0001"));
        bluez->AddService(away, QStringLiteral("/service0010"), "0000fee0" + kBase);
        ASSERT_TRUE(bluez->Publish());
    }

    static inline QString address;
    std::unique_ptr<FakeBluez> bluez;
    QString mouse;
    QString writeCharacteristic;
    QString notifyCharacteristic;
};

TEST_F(QtGattPlatformBluezTest, ListsDevicesAndTheServicePathsOfConnectedOnes) {
    QtGattPlatform platform;
    std::optional<std::vector<BluetoothDevice>> devices;
    std::optional<std::vector<std::string>> paths;
    // The fake BlueZ lives in this process and answers only while it is being served, so calls
    // that expect a reply run inside WhileServing.
    WhileServing([&] {
        devices = platform.PresentDevices();
        paths = platform.GattServiceInterfacePaths();
    });

    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 3u);
    // The hardware id carries the address in lower case without its colons: 0A:0B:0C:0D:0E:0F
    // becomes 0a0b0c0d0e0f.
    EXPECT_EQ((*devices)[0].hardwareId, "BTHLE\\Dev_0a0b0c0d0e0f");
    EXPECT_EQ((*devices)[1].hardwareId, "BTHLE\\Dev_c0ffee000272");
    EXPECT_EQ((*devices)[1].friendlyName, "KX-J");
    EXPECT_FALSE((*devices)[1].disconnected);
    EXPECT_TRUE((*devices)[2].disconnected);

    ASSERT_TRUE(paths);
    // Vendor, product and revision come from the modalias: "bluetooth:v000Fp1234d0001" gives
    // VID&01000f, PID&1234 and REV&0001, where 01 marks a bluetooth id and 02 a usb one. The
    // keyboard adds one path, the connected mouse two and the absent mouse none; the comparison
    // fixes their order too.
    const std::vector<std::string> expected = {
        "\\\\?\\BTHLEDEVICE#{0000fee0-0000-1000-8000-00805f9b34fb}_Dev_VID&01000f_PID&1234_"
        "REV&0001_0a0b0c0d0e0f#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
        "\\\\?\\BTHLEDEVICE#{0000180f-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0272_"
        "REV&0001_c0ffee000272#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
        "\\\\?\\BTHLEDEVICE#{0000fee0-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0272_"
        "REV&0001_c0ffee000272#{6e3bb679-4372-40c8-9eaa-4509df260cd8}",
    };
    EXPECT_EQ(*paths, expected);
}

TEST_F(QtGattPlatformBluezTest, LinkSubscribesWritesAndHearsTheMouse) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<QByteArray> received;
    const auto callback = [&](std::span<const std::uint8_t> value) {
        const std::lock_guard lock(mutex);
        received.emplace_back(reinterpret_cast<const char*>(value.data()),
                              static_cast<qsizetype>(value.size()));
        arrived.notify_all();
    };
    const std::vector<std::uint8_t> packet = {0x04, 0x0C, 0x01, 0x10, 0x20, 0x30};

    // Held by pointer so that the test can destroy it at the end while the fake BlueZ is still
    // being served.
    auto platform = std::make_unique<QtGattPlatform>();
    CBleGattLink link(*platform);
    // The paths spell this vendor id in lower case, VID&02045e, so the match has to succeed
    // despite the difference in case.
    link.SetMatchTokens("VID&02045E", "PID&0272");
    std::int32_t written = 0;
    WhileServing([&] {
        link.SubscribeNotifications(callback);
        written = link.WriteCharacteristic(packet.data(), static_cast<std::int32_t>(packet.size()));
    });

    EXPECT_EQ(link.BleDeviceCount(), 2);
    EXPECT_TRUE(link.m_hGattEvent);
    EXPECT_EQ(bluez->NotifyStarts(), 1);
    EXPECT_EQ(written, 1);
    ASSERT_EQ(bluez->Writes().size(), 1u);
    EXPECT_EQ(bluez->Writes()[0].path, writeCharacteristic);
    EXPECT_EQ(bluez->Writes()[0].value, QByteArray("\x04\x0C\x01\x10\x20\x30", 6));
    // The characteristic offers "write" alone, so the value has to go out as a request, BlueZ's
    // term for a write with response.
    EXPECT_EQ(bluez->Writes()[0].options.value(QStringLiteral("type")).toString(), "request");

    // The three-byte value goes first and must be dropped. Were it passed on, it would arrive
    // ahead of the four-byte one and show up as received[0].
    bluez->Notify(notifyCharacteristic, QByteArray("\x72\x41\x02", 3));
    bluez->Notify(notifyCharacteristic, QByteArray("\x72\x41\x02\x50", 4));
    {
        // The inner block releases the mutex before the link unregisters, because a callback still
        // running would need it to finish.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !received.empty(); }));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], QByteArray("\x72\x41\x02\x50", 4));
    }

    WhileServing([&] {
        EXPECT_TRUE(link.UnregisterNotifications());
        platform.reset();
    });
    // Unsubscribing and destroying the platform must leave the system's connection to the mouse in
    // place.
    EXPECT_EQ(bluez->Disconnects(), 0);
}

// The connection to a mouse that leaves is dropped without disconnecting anything, and made anew
// when it returns.
TEST_F(QtGattPlatformBluezTest, MouseThatLeavesAndReturnsIsWrittenAgain) {
    const std::uint8_t packet[] = {0x04, 0x0C, 0x01, 0x10};
    QtGattPlatform platform;
    CBleGattLink link(platform);
    link.SetMatchTokens("VID&02045E", "PID&0272");
    std::int32_t before = 0;
    WhileServing([&] {
        link.SubscribeNotifications([](std::span<const std::uint8_t>) {});
        before = link.WriteCharacteristic(packet, 4);
    });
    bluez->SetConnected(mouse, false);
    // Starts at 1 so that the expected 0 can only come from the write itself.
    std::int32_t away = 1;
    WhileServing([&] { away = link.WriteCharacteristic(packet, 4); });
    bluez->SetConnected(mouse, true);
    std::int32_t back = 0;
    WhileServing([&] { back = link.WriteCharacteristic(packet, 4); });

    EXPECT_EQ(before, 1);
    EXPECT_EQ(away, 0);
    EXPECT_EQ(back, 1);
    // Two writes, not three: the attempt made while the mouse was away never reached BlueZ.
    EXPECT_EQ(bluez->Writes().size(), 2u);
    EXPECT_EQ(bluez->Disconnects(), 0);
}

// After the mouse drops the link and BlueZ connects it again, the page's next subscription
// takes a new connection: the client configuration is written again and the mouse's
// notifications reach the new callback, not the one that was undone.
TEST_F(QtGattPlatformBluezTest, MouseThatReconnectsIsSubscribedAndHeardAgain) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<int, QByteArray>> received; // subscription number, value
    // Builds a callback that tags values with its subscription number. The number is captured by
    // value because the parameter is gone once this lambda returns; the mutex, condition and list
    // are captured by reference and outlive the link.
    const auto callbackOf = [&](int subscription) {
        return [&, subscription](std::span<const std::uint8_t> value) {
            const std::lock_guard lock(mutex);
            received.emplace_back(subscription,
                                  QByteArray(reinterpret_cast<const char*>(value.data()),
                                             static_cast<qsizetype>(value.size())));
            arrived.notify_all();
        };
    };
    QtGattPlatform platform;
    CBleGattLink link(platform);
    link.SetMatchTokens("VID&02045E", "PID&0272");
    WhileServing([&] { link.SubscribeNotifications(callbackOf(1)); });
    ASSERT_TRUE(link.Subscribed());

    // The link goes down as the page sees it, and comes back.
    bluez->SetConnected(mouse, false);
    WhileServing([&] { link.UnregisterNotifications(); });
    bluez->SetConnected(mouse, true);
    WhileServing([&] { link.SubscribeNotifications(callbackOf(2)); });
    EXPECT_TRUE(link.Subscribed());
    // One start per subscription; a count of 1 would mean the second subscription had relied on
    // the connection that was lost.
    EXPECT_EQ(bluez->NotifyStarts(), 2);

    bluez->Notify(notifyCharacteristic, QByteArray("\x72\x41\x02\x50", 4));
    // Declared after the link and the platform, so it is destroyed first and the mutex is free
    // again while they shut down.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !received.empty(); }));
    // The tag 2 shows that the value went to the second callback; a delivery through the first
    // would carry 1.
    EXPECT_EQ(received,
              (std::vector<std::pair<int, QByteArray>>{{2, QByteArray("\x72\x41\x02\x50", 4)}}));
}

// A BlueZ that stops answering costs one time limit; later calls fail at once until it answers.
TEST_F(QtGattPlatformBluezTest, SilentBluezCostsOneTimeLimit) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    // All three limits are one second, so whichever applies, the first call has to take at least
    // that long.
    QtGattPlatform platform({1000, 1000, 1000});

    // Nothing serves the stand-in while this thread waits.
    const auto start = Clock::now();
    EXPECT_FALSE(platform.PresentDevices());
    const auto first = Clock::now();
    EXPECT_FALSE(platform.GattServiceInterfacePaths());
    const auto second = Clock::now();
    EXPECT_GE(first - start, 1000ms);
    // Half a limit is well below a second full wait, so passing shows that the later call did not
    // wait for BlueZ again.
    EXPECT_LT(second - first, 500ms);

    std::optional<std::vector<BluetoothDevice>> devices;
    WhileServing([&] {
        // Calls may go on failing at once for a while after serving starts, so the test retries up
        // to 500 times with 10 ms pauses, about five seconds in all, and stops at the first
        // answer.
        for (int i = 0; i < 500 && !devices; ++i) {
            devices = platform.PresentDevices();
            if (!devices)
                std::this_thread::sleep_for(10ms);
        }
    });
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->size(), 3u);
}

} // namespace
} // namespace velqor::ble
