/*
 * Exercises a CBleGattLink against FakeGattPlatform, an emulated Bluetooth side that records
 * transfers and can be told to fail writes, drop a mouse or lose its adapter. The usual order is
 * tokens first, then a subscription, then writes; the early tests show that a write before both
 * steps gives 0. Results are judged on two sides: what the link returns and holds in its public
 * handle and device table, and what the fake recorded. The scan tests check how the device table
 * is filled, and the last test runs writes and scans on two threads.
 */
#include "CBleGattLink.h"

#include "emulator/FakeGattPlatform.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace velqor::ble {
namespace {

using emulator::FakeBleMouse;
using emulator::FakeGattPlatform;
using emulator::FakeTransfer;

// Exactly ten bytes, which is why calls outside the fixture can pass a literal length of 10 with
// this data.
const std::vector<std::uint8_t> kDpiPacket = {0x04, 0x0C, 0x01, 0x10, 0x20,
                                              0x30, 0x40, 0x01, 0x02, 0x00};

// GoogleTest builds a new fixture for each test, so recorded transfers, registrations and received
// values never carry over from one test to the next.
class BleLinkTest : public ::testing::Test {
protected:
    // The default mouse is the one that the LinkUp tokens match, and tests find it again through
    // FakeBleMouse{}.address.
    void SetUp() override { fake.AddMouse(FakeBleMouse{}); }

    // Sets the tokens only. A test that expects writes to arrive must call Subscribe as well.
    void LinkUp() { link.SetMatchTokens("VID&02045E", "PID&0272"); }

    // The span is only a view, so the bytes are copied into `received` before the callback returns
    // and can be compared later.
    void Subscribe() {
        link.SubscribeNotifications([this](std::span<const std::uint8_t> value) {
            received.emplace_back(value.begin(), value.end());
        });
    }

    std::int32_t Write(const std::vector<std::uint8_t>& bytes) {
        return link.WriteCharacteristic(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }

    // The subscription itself causes a descriptor write that lands in the same record, so only
    // characteristic writes are kept here. Otherwise the counts would be one too high after
    // Subscribe with one mouse.
    std::vector<FakeTransfer> Writes() const {
        std::vector<FakeTransfer> writes;
        for (const FakeTransfer& t : fake.Transfers()) {
            if (t.kind == FakeTransfer::Kind::CharacteristicWrite)
                writes.push_back(t);
        }
        return writes;
    }

    // Members are built in declaration order, so `fake` must stay above `link`, whose initializer
    // uses it.
    FakeGattPlatform fake;
    CBleGattLink link{fake};
    std::vector<std::vector<std::uint8_t>> received;
};

// One link and one fake go through all three pairs, so OpenCount must still be 0 after the last:
// neither subscribing nor writing may open anything while either token is empty.
TEST_F(BleLinkTest, DoesNothingWhileATokenIsEmpty) {
    const std::pair<std::string, std::string> tokens[] = {
        {"", ""}, {"VID&02045E", ""}, {"", "PID&0272"}};
    for (const auto& [vid, pid] : tokens) {
        SCOPED_TRACE(vid + "|" + pid);
        link.SetMatchTokens(vid, pid);
        Subscribe();
        EXPECT_EQ(Write(kDpiPacket), 0);
        EXPECT_FALSE(link.m_hGattEvent);
        EXPECT_EQ(link.BleDeviceCount(), 0);
        EXPECT_EQ(fake.OpenCount(), 0);
        EXPECT_TRUE(fake.Transfers().empty());
    }
}

TEST_F(BleLinkTest, WriteBeforeTheFirstSubscriptionIsNotWritten) {
    LinkUp();
    EXPECT_EQ(Write(kDpiPacket), 0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(BleLinkTest, WriteReachesTheMouseByteForByte) {
    LinkUp();
    Subscribe();
    std::vector<std::uint8_t> macroPage(131, 0);
    // The pattern wraps at a byte: i = 37 gives 259, stored as 3. The last 20 of the 131 bytes
    // stay zero, so the comparison also fails if trailing zeros are cut off.
    for (std::size_t i = 0; i < 111; ++i)
        macroPage[i] = static_cast<std::uint8_t>(i * 7);

    EXPECT_EQ(Write(kDpiPacket), 1);
    EXPECT_EQ(Write(macroPage), 1);

    const auto writes = Writes();
    // Must be an ASSERT, because the lines below index the vector and a shorter one would be read
    // out of bounds.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].handle, FakeGattPlatform::kWriteHandle);
    EXPECT_EQ(writes[0].bytes, kDpiPacket);
    EXPECT_EQ(writes[1].bytes, macroPage);
}

TEST_F(BleLinkTest, FailedWriteGivesZero) {
    LinkUp();
    Subscribe();
    // With a single matching mouse there is nowhere else to send the packet, so the call gives 0.
    // The later write shows that one failure does not take the link down.
    fake.FailNextWrites(1);
    EXPECT_EQ(Write(kDpiPacket), 0);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Write(kDpiPacket), 1);
}

// Both mice match the tokens and differ only in address. The single failure uses up the first
// attempt, the same call goes on to the second mouse and still returns 1, and only the successful
// write is recorded.
TEST_F(BleLinkTest, FailedWriteIsTriedOnTheNextChosenInterface) {
    FakeBleMouse second;
    second.address = "C0:FF:EE:00:12:72";
    fake.AddMouse(second);
    LinkUp();
    Subscribe();
    fake.FailNextWrites(1);

    EXPECT_EQ(Write(kDpiPacket), 1);
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, second.address);
}

// kMaxWriteLength itself is still allowed and one byte more is refused. The final count of 1 shows
// that neither refused call left a partial write behind.
TEST_F(BleLinkTest, RefusesALengthTheValueBufferCannotHold) {
    LinkUp();
    Subscribe();
    const std::vector<std::uint8_t> largest(CBleGattLink::kMaxWriteLength, 0x5A);
    const std::vector<std::uint8_t> tooLong(CBleGattLink::kMaxWriteLength + 1, 0x5A);
    EXPECT_EQ(Write(tooLong), 0);
    // Goes past the Write helper, which takes the length from the vector and so could not pass a
    // negative one.
    EXPECT_EQ(link.WriteCharacteristic(kDpiPacket.data(), -1), 0);
    EXPECT_EQ(Write(largest), 1);
    EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(BleLinkTest, NotificationsArriveOnlyAfterTheSubscription) {
    const std::vector<std::uint8_t> event = {0x72, 0x10, 0x03, 0x00};
    LinkUp();
    EXPECT_EQ(fake.Notify(FakeBleMouse{}.address, event), 0);

    Subscribe();
    const auto transfers = fake.Transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].kind, FakeTransfer::Kind::DescriptorWrite);
    EXPECT_EQ(transfers[0].handle, FakeGattPlatform::kClientConfigurationHandle);
    // The client configuration value is 16 bits with the low byte first, so 0x0001, notifications
    // on, is sent as 01 00.
    EXPECT_EQ(transfers[0].bytes, (std::vector<std::uint8_t>{0x01, 0x00}));
    EXPECT_TRUE(link.m_hGattEvent);

    fake.Notify(FakeBleMouse{}.address, event);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], event);
}

TEST_F(BleLinkTest, NotificationShorterThanAnEventIsIgnored) {
    LinkUp();
    Subscribe();
    // Lengths run 0, 1, 2, 3, 4 and 5. Four bytes is the shortest value passed on, so only the
    // entries at index 4 and 5 arrive, in that order.
    const std::vector<std::vector<std::uint8_t>> values = {
        {}, {0x72}, {0x72, 0x41}, {0x72, 0x41, 0x01}, {0x72, 0x41, 0x01, 0x50}, {1, 2, 3, 4, 5}};
    for (const auto& value : values)
        fake.Notify(FakeBleMouse{}.address, value);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], values[4]);
    EXPECT_EQ(received[1], values[5]);
}

// The second call returns false because the first already cleared the handle.
TEST_F(BleLinkTest, UnregisteringEndsTheNotifications) {
    LinkUp();
    Subscribe();
    EXPECT_TRUE(link.UnregisterNotifications());
    EXPECT_FALSE(link.m_hGattEvent);
    EXPECT_FALSE(link.UnregisterNotifications());
    fake.Notify(FakeBleMouse{}.address, {0x72, 0x10, 0x03, 0x00});
    EXPECT_TRUE(received.empty());
}

TEST_F(BleLinkTest, TwoMiceOfTheModelGiveTwoRegistrationsAndKeepTheLast) {
    FakeBleMouse second;
    second.address = "C0:FF:EE:00:12:72";
    fake.AddMouse(second);
    LinkUp();
    Subscribe();
    EXPECT_EQ(fake.Registrations(), 2);
    // Each matching mouse gets its own registration, but the link has one handle field, so the
    // second registration, handle 2, replaces the first there.
    EXPECT_EQ(link.m_hGattEvent, GattEventHandle{2});
}

TEST_F(BleLinkTest, LongFormUuidsAreMatched) {
    // The default mouse would satisfy the checks by itself, so it has to go before the one with
    // long UUIDs is added.
    fake.RemoveMouse(FakeBleMouse{}.address);
    FakeBleMouse mouse;
    mouse.longUuids = true;
    fake.AddMouse(mouse);
    LinkUp();
    Subscribe();
    EXPECT_TRUE(link.m_hGattEvent);
    EXPECT_EQ(Write(kDpiPacket), 1);
}

// Mice the page of model 9 must leave alone.
TEST(BleLinkChoiceTest, OtherMiceAreNotChosen) {
    struct Case {
        const char* what;
        FakeBleMouse mouse;
    };
    // Each case starts from the default mouse, which would match, and changes one property, so a
    // failure points at the check for that property. Source 1 differs from the 02 that leads the
    // vendor token.
    std::vector<Case> cases(5);
    cases[0] = {"another model", {}};
    cases[0].mouse.pnpId->productId = 0x0273;
    cases[1] = {"vendor id from the Bluetooth SIG", {}};
    cases[1].mouse.pnpId->vendorIdSource = 1;
    cases[2] = {"another vendor", {}};
    cases[2].mouse.pnpId->vendorId = 0x045F;
    cases[3] = {"no PnP id", {}};
    cases[3].mouse.pnpId.reset();
    cases[4] = {"not connected", {}};
    cases[4].mouse.connected = false;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGattPlatform fake;
        fake.AddMouse(c.mouse);
        CBleGattLink link(fake);
        link.SetMatchTokens("VID&02045E", "PID&0272");
        link.SubscribeNotifications([](std::span<const std::uint8_t>) {});
        EXPECT_FALSE(link.m_hGattEvent);
        EXPECT_EQ(link.WriteCharacteristic(kDpiPacket.data(), 10), 0);
        EXPECT_TRUE(fake.Transfers().empty());
    }
}

// The test asks for no new scan after the removal; the next write has to notice by itself that the
// mouse is gone.
TEST_F(BleLinkTest, MouseThatLeavesIsNoLongerWritten) {
    LinkUp();
    Subscribe();
    EXPECT_EQ(Write(kDpiPacket), 1);
    fake.RemoveMouse(FakeBleMouse{}.address);
    EXPECT_EQ(Write(kDpiPacket), 0);
    EXPECT_EQ(fake.Notify(FakeBleMouse{}.address, {0x72, 0x10, 0x03, 0x00}), 0);
    EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(BleLinkTest, NoAdapterMeansNoDevice) {
    fake.SetAdapterPresent(false);
    LinkUp();
    Subscribe();
    EXPECT_EQ(link.BleDeviceCount(), 0);
    EXPECT_FALSE(link.m_hGattEvent);
    EXPECT_EQ(Write(kDpiPacket), 0);
}

TEST_F(BleLinkTest, ScanTakesTheAddressFromTheHardwareId) {
    LinkUp();
    link.ScanBleDevices();
    ASSERT_EQ(link.BleDeviceCount(), 1);
    EXPECT_EQ(link.BleDevice(0).iValid, 1);
    // The address is the text after "_" in the hardware id, without colons.
    EXPECT_EQ(link.BleDevice(0).szAddress, "c0ffee000272");

    // A hardware id without "_" still counts and keeps the entry's earlier content.
    fake.RemoveMouse(FakeBleMouse{}.address);
    FakeBleMouse plain;
    plain.hardwareId = "BTHLE";
    fake.AddMouse(plain);
    link.ScanBleDevices();
    ASSERT_EQ(link.BleDeviceCount(), 1);
    EXPECT_EQ(link.BleDevice(0).szAddress, "c0ffee000272");
}

// Unlike the rescan above, this link is new, so the entry has no earlier address to keep. It still
// counts as a device, and the tokens alone then decide the match.
TEST(BleLinkScanTest, EntryWithoutAddressLetsEveryInterfaceWithTheTokensPass) {
    FakeGattPlatform fake;
    FakeBleMouse mouse;
    mouse.hardwareId = "BTHLE";
    fake.AddMouse(mouse);
    CBleGattLink link(fake);
    link.SetMatchTokens("VID&02045E", "PID&0272");
    link.SubscribeNotifications([](std::span<const std::uint8_t>) {});
    EXPECT_EQ(link.BleDeviceCount(), 1);
    EXPECT_EQ(link.BleDevice(0).iValid, 0);
    EXPECT_TRUE(link.m_hGattEvent);
    EXPECT_EQ(link.WriteCharacteristic(kDpiPacket.data(), 10), 1);
}

// The first half shows that unconnected devices take up no room: the one connected mouse sits
// behind more of them than the table holds and still gets entry 0. The second half overfills the
// table with connected ones; index 999 holds "999", so entries keep their order and the surplus is
// dropped.
TEST(BleLinkScanTest, TableHoldsTheFirstThousandConnectedDevices) {
    FakeGattPlatform fake;
    for (int i = 0; i < CBleGattLink::kMaxBleDevices + 5; ++i) {
        FakeBleMouse mouse;
        mouse.connected = false;
        mouse.hardwareId = "BTHLE\\Dev_" + std::to_string(i);
        fake.AddMouse(mouse);
    }
    FakeBleMouse connected;
    connected.hardwareId = "BTHLE\\Dev_last";
    fake.AddMouse(connected);
    CBleGattLink link(fake);
    link.ScanBleDevices();
    EXPECT_EQ(link.BleDeviceCount(), 1);
    EXPECT_EQ(link.BleDevice(0).szAddress, "last");

    FakeGattPlatform many;
    for (int i = 0; i < CBleGattLink::kMaxBleDevices + 5; ++i) {
        FakeBleMouse mouse;
        mouse.hardwareId = "BTHLE\\Dev_" + std::to_string(i);
        many.AddMouse(mouse);
    }
    CBleGattLink full(many);
    full.ScanBleDevices();
    EXPECT_EQ(full.BleDeviceCount(), CBleGattLink::kMaxBleDevices);
    EXPECT_EQ(full.BleDevice(999).szAddress, "999");
}

// The device thread writes while the UI thread takes the link up and down and scans.
TEST_F(BleLinkTest, WritesRunAlongsideScansAndTokenChanges) {
    LinkUp();
    Subscribe();
    // Atomic because the writer thread reads it while this thread sets it.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Whether a write meets the link with or without tokens depends on timing, so both 0 and 1
        // are accepted.
        while (!done)
            EXPECT_LE(Write(kDpiPacket), 1);
    });
    for (int i = 0; i < 200; ++i) {
        link.SetMatchTokens("", "");
        LinkUp();
        link.ScanBleDevices();
    }
    // Has to come before the join, which would otherwise wait forever on the writer's loop.
    done = true;
    writer.join();
}

} // namespace
} // namespace velqor::ble
