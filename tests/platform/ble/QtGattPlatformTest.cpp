/*
 * Checks that the Qt platform, used directly and through a link, gives up promptly on a machine
 * without a Bluetooth adapter. Where an adapter exists the test is skipped, since the answers
 * would then depend on the devices around it.
 */
#include "QtGattPlatform.h"

#include "CBleGattLink.h"
#include "FakeBluez.h"
#include "GattPaths.h"

#include <QBluetoothLocalDevice>
#include <chrono>
#include <gtest/gtest.h>

namespace velqor::ble {
namespace {

class QtGattPlatformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::EnsureCoreApplication(); }
};

// Without an adapter every call answers "no device" at once, long before any time limit.
TEST_F(QtGattPlatformTest, WithoutAnAdapterReportsNoDeviceQuickly) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP()
        << "Qt is not built for ThreadSanitizer: its cross-thread event hand-off shows as races";
#endif
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";

    const QtGattPlatform::Timeouts limits{20000, 20000, 20000};
    QtGattPlatform platform(limits);
    CBleGattLink link(platform);
    link.SetMatchTokens("VID&02045E", "PID&0272");
    const std::uint8_t packet[] = {0x04, 0x0A, 0x01, 0x00};

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.SubscribeNotifications([](std::span<const std::uint8_t>) {}), 0);
    EXPECT_EQ(link.WriteCharacteristic(packet, 4), 0);
    const auto devices = platform.PresentDevices();
    const auto paths = platform.GattServiceInterfacePaths();
    // The path is built by the same helper and for the same ids as the link's tokens, so the null
    // result comes from the missing adapter and not from a malformed path.
    const auto opened = platform.Open(GattServiceInterfacePath(
        "C0:FF:EE:00:02:72", PnpId{2, 0x045E, 0x0272, 1}, GattUuid::Short(0xFEE0)));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(link.m_hGattEvent);
    EXPECT_EQ(link.BleDeviceCount(), 0);
    // Engaged but empty: the query was answered and found nothing, whereas a failed query gives no
    // value at all.
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->empty());
    ASSERT_TRUE(paths);
    EXPECT_TRUE(paths->empty());
    EXPECT_EQ(opened, nullptr);
    // Five calls together must stay under 10 seconds, half of one 20-second limit, so not one of
    // them can have waited its limit out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(limits.listMs / 2));
}

} // namespace
} // namespace velqor::ble
