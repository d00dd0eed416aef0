#include "CableLinkFixture.h"
#include "emulator/FakeGattPlatform.h"
#include "link/ble/PageGattLink.h"
#include "platform/hid/DeviceChanges.h"

namespace velqor::test {
namespace {

using emulator::FakeTransfer;

class BleLink : public CableLinkFixture, public testing::Test {
protected:
    void SetUp() override {
        Start(9, false);
        platform.AddMouse({});
        gatt = std::make_unique<PageGattLink>(*link, platform);
    }

    // The arrival of the mouse's HID-over-GATT interface, as the notifications name it.
    static constexpr const char* kArrivalPath =
        R"(\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02045e_PID&0272_REV&0001_)"
        R"(c0ffee000272&Col01#9&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";

    std::vector<FakeTransfer> Writes() const {
        std::vector<FakeTransfer> writes;
        for (const FakeTransfer& t : platform.Transfers()) {
            if (t.kind == FakeTransfer::Kind::CharacteristicWrite) {
                writes.push_back(t);
            }
        }
        return writes;
    }

    emulator::FakeGattPlatform platform;
    std::unique_ptr<PageGattLink> gatt;
};

// The link subscribes 2000 ms after it came up, on the device thread (the UI thread never waits
// on the Bluetooth stack), and the first apply follows it there and reaches the mouse whole;
// notifications are decoded from then on, short ones ignored.
TEST_F(BleLink, FirstApplyAfterTheSubscription) {
    link->OnDeviceChange(hid::DBT_DEVICEARRIVAL, kArrivalPath);
    ASSERT_EQ(link->Session().Links().bleLinkUp, 1);
    window.RunFor(1999);
    EXPECT_EQ(platform.Registrations(), 0);
    EXPECT_TRUE(Writes().empty());
    window.RunFor(1);
    EXPECT_EQ(platform.Registrations(), 1);

    window.RunFor(20000);
    EXPECT_FALSE(Writes().empty());
    EXPECT_TRUE(Flags().appliedOnce);
    EXPECT_EQ(LastWritten(), Current());
    const auto transfers = platform.Transfers();
    ASSERT_EQ(transfers.front().kind, FakeTransfer::Kind::DescriptorWrite);
    for (const FakeTransfer& transfer : transfers) {
        EXPECT_NE(transfer.thread, std::this_thread::get_id());
    }

    const std::string address = emulator::FakeBleMouse{}.address;
    platform.Notify(address, {model().tag, EVT_DPI_LEVEL, 3});
    EXPECT_EQ(Current().CurrentDpiLevel(), DefaultRecord(9).CurrentDpiLevel());
    platform.Notify(address, {model().tag, EVT_DPI_LEVEL, 3, 0});
    EXPECT_EQ(Current().CurrentDpiLevel(), 2);
    window.RunFor(10);

    link->OnDeviceChange(hid::DBT_DEVICEREMOVECOMPLETE, kArrivalPath);
    EXPECT_EQ(platform.Registrations(), 0);
}

// The GATT link may go while an apply writes through it: the writes stop, and the apply that
// could not finish asks for a full write again.
TEST_F(BleLink, GattLinkMayGoWhileAnApplyWrites) {
    link->OnDeviceChange(hid::DBT_DEVICEARRIVAL, kArrivalPath);
    window.RunFor(2000);
    for (int ms = 0; Writes().size() < 2; ms += 10) {
        ASSERT_LT(ms, 5000) << "no apply";
        window.RunFor(10);
    }
    gatt.reset(); // waits for a write under way
    const std::size_t written = Writes().size();
    window.RunFor(5000);
    EXPECT_EQ(Writes().size(), written);
    EXPECT_TRUE(Flags().fullWrite);
}

// A packet written before the first subscription finds no device and is not taken.
TEST_F(BleLink, WriteBeforeSubscriptionIsNotTaken) {
    gatt->SetMatchTokens(model().blePathMatch.vidToken, model().blePathMatch.pidToken);
    const std::uint8_t packet[] = {0x01, 0x05, 0x01, 0x02, 0xFD};
    EXPECT_EQ(gatt->WriteCharacteristic(packet, sizeof packet), 0);
}

} // namespace
} // namespace velqor::test
