/*
 * Exercises the hid_* functions against a fake backend that holds one device from the start. A
 * call goes through a shared handle to the installed backend, which logs transfers, serves queued
 * input and counts open devices. The tests cover null and stale handles, blocking and polling
 * reads, enumeration, and handles that are copied, closed or replaced while another thread uses
 * them.
 */
#include "emulator/FakeHidBackend.h"
#include "platform/hid/Hid.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace velqor::hid {
namespace {

using emulator::EmulatedInterface;
using emulator::FakeHidBackend;
using emulator::ScopedBackend;
using emulator::TransferKind;
using emulator::UsbCollection;

// The members are ready before the constructor body adds the device. The path is built from the
// same fields as that device, so the two agree.
class HidSeamTest : public ::testing::Test {
protected:
    HidSeamTest() {
        backend->Add({UsbCollection({.vendorId = 0x1D57, .productId = 0xFA60, .usagePage = 0x0B}),
                      {},
                      {},
                      {}});
    }

    const std::string path =
        UsbCollection({.vendorId = 0x1D57, .productId = 0xFA60, .usagePage = 0x0B}).path;
    std::shared_ptr<FakeHidBackend> backend = std::make_shared<FakeHidBackend>();
    ScopedBackend scope{backend};
};

TEST_F(HidSeamTest, EveryCallOnANullHandleIsAnError) {
    DeviceHandle none;
    // A real buffer with a real size, so the null handle is the one thing left that can cause the
    // error.
    std::array<unsigned char, 8> buffer{3};
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"hid_set_nonblocking", [&] { return hid_set_nonblocking(none, 1); }},
        {"hid_read", [&] { return hid_read(none, buffer.data(), buffer.size()); }},
        {"hid_read_timeout",
         [&] { return hid_read_timeout(none, buffer.data(), buffer.size(), 0); }},
        {"hid_write", [&] { return hid_write(none, buffer.data(), buffer.size()); }},
        {"hid_send_feature_report",
         [&] { return hid_send_feature_report(none, buffer.data(), buffer.size()); }},
        {"hid_get_feature_report",
         [&] { return hid_get_feature_report(none, buffer.data(), buffer.size()); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), -1) << name;
    }
    // Closing a null handle is allowed and leaves it null.
    hid_close(none);
    EXPECT_FALSE(none);
    // The failed calls must be stopped before they reach the backend.
    EXPECT_TRUE(backend->Transfers().empty());
}

TEST_F(HidSeamTest, OpenFailsForPathsThatNameNoDevice) {
    EXPECT_FALSE(hid_open_path(""));
    EXPECT_FALSE(hid_open_path("/dev/hidraw0"));
    // Well formed, but no device with this product id was added.
    EXPECT_FALSE(hid_open_path(UsbCollection({.vendorId = 0x1D57, .productId = 0xFA65}).path));
    EXPECT_TRUE(hid_open_path(path));
}

TEST_F(HidSeamTest, WithoutABackendNothingIsFoundOrOpened) {
    // Replaces the fixture's backend with none for this test, although the device is still
    // registered in the fake.
    ScopedBackend none{nullptr};
    EXPECT_EQ(hid_init(), -1);
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    EXPECT_FALSE(hid_open_path(path));
    EXPECT_FALSE(SubscribeDeviceChanges([](std::uint32_t, const std::string&) {}));
}

TEST_F(HidSeamTest, InitReportsTheBackendsResult) {
    EXPECT_EQ(hid_init(), 0);
    backend->SetInitResult(-1);
    EXPECT_EQ(hid_init(), -1);
}

TEST_F(HidSeamTest, HandleKeptByOneHolderStaysValidAfterAnotherCloses) {
    DeviceHandle slot = hid_open_path(path);
    // The copy shares the open device instead of opening it again, which is why the count below is
    // 1.
    DeviceHandle page = slot;
    ASSERT_TRUE(page);

    // Empties only the variable it is given; the device stays open while page holds it.
    hid_close(slot);
    EXPECT_FALSE(slot);
    const unsigned char packet[] = {0x06, 0x09, 0x01};
    EXPECT_EQ(hid_send_feature_report(page, packet, sizeof packet), 3);
    EXPECT_EQ(backend->OpenDevices(path), 1);

    // The last holder lets go, so the device is closed.
    hid_close(page);
    EXPECT_EQ(backend->OpenDevices(path), 0);
}

TEST_F(HidSeamTest, HandlesOfARemovedDeviceFail) {
    DeviceHandle handle = hid_open_path(path);
    backend->Remove(path);
    unsigned char buffer[4] = {1, 2, 3, 4};
    // The handle itself is not null, yet each transfer must fail because its device is gone.
    EXPECT_EQ(hid_write(handle, buffer, sizeof buffer), -1);
    EXPECT_EQ(hid_send_feature_report(handle, buffer, sizeof buffer), -1);
    // An error must stay distinct from the 0 that a read without data returns.
    EXPECT_EQ(hid_read_timeout(handle, buffer, sizeof buffer, 0), -1);
    EXPECT_FALSE(hid_open_path(path));
}

TEST_F(HidSeamTest, BlockingReadEndsWhenTheDeviceGoes) {
    DeviceHandle handle = hid_open_path(path);
    // Starts at 0 so that -1 can only come from the read.
    int result = 0;
    std::thread reader([&] {
        unsigned char buffer[8];
        result = hid_read(handle, buffer, sizeof buffer);
    });
    // May run before or after the read has begun to wait; both orders must end in -1.
    backend->Remove(path);
    // The join makes it valid to read result, which is a plain int written by the other thread.
    reader.join();
    EXPECT_EQ(result, -1);
}

TEST_F(HidSeamTest, ReadsFollowTheBlockingMode) {
    DeviceHandle handle = hid_open_path(path);
    ASSERT_EQ(hid_set_nonblocking(handle, 1), 0);
    unsigned char buffer[4] = {};
    EXPECT_EQ(hid_read(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(hid_read_timeout(handle, buffer, sizeof buffer, 0), 0);

    // Six bytes meet a buffer of four.
    backend->QueueInput(path, {3, 0x72, 0x41, 0x64, 0x00, 0x00});
    EXPECT_EQ(hid_read(handle, buffer, sizeof buffer), 4); // cut to the buffer
    EXPECT_EQ(buffer[1], 0x72);

    ASSERT_EQ(hid_set_nonblocking(handle, 0), 0);
    // Queued before the read, which would otherwise wait in blocking mode.
    backend->QueueInput(path, {3, 0x95});
    EXPECT_EQ(hid_read(handle, buffer, sizeof buffer), 2);
    // The tail of the cut report was also two bytes long, but both were zero. Reading 0x95 shows
    // that the tail was dropped and not served as the next report.
    EXPECT_EQ(buffer[1], 0x95);
}

TEST_F(HidSeamTest, TransfersReachTheDeviceAndAreLogged) {
    DeviceHandle handle = hid_open_path(path);
    const unsigned char frame[] = {0x04, 0x0E, 0x00, 0x06};
    EXPECT_EQ(hid_write(handle, frame, sizeof frame), 4);
    // An empty or null buffer is refused without a log entry, so this call and the next are
    // missing from the two entries checked below.
    EXPECT_EQ(hid_write(handle, frame, 0), -1);
    EXPECT_EQ(hid_write(handle, nullptr, 4), -1);
    unsigned char feature[8] = {0x06};
    // No answer was set up for this report, so it fails, but it did reach the device and is logged
    // with its result.
    EXPECT_EQ(hid_get_feature_report(handle, feature, sizeof feature), -1);

    const auto log = backend->Transfers();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, TransferKind::Write);
    EXPECT_EQ(log[0].path, path);
    EXPECT_EQ(log[0].bytes, (std::vector<std::uint8_t>{0x04, 0x0E, 0x00, 0x06}));
    EXPECT_EQ(log[1].kind, TransferKind::GetFeature);
    EXPECT_EQ(log[1].result, -1);
}

TEST_F(HidSeamTest, EnumerationFiltersByIdsAndKeepsOrderAndFields) {
    backend->Add({UsbCollection({.vendorId = 0x1D57,
                                 .productId = 0xFA65,
                                 .interfaceNumber = 2,
                                 .usagePage = 0xFF01,
                                 .usage = 2,
                                 .release = 0x0118}),
                  {},
                  {},
                  {}});
    backend->Add({UsbCollection({.vendorId = 0x045E, .productId = 0x0272}), {}, {}, {}});

    // Copies the entries out before freeing the list, so the checks can read them afterwards.
    const auto collect = [](unsigned short vid, unsigned short pid) {
        std::vector<DeviceInfo> found;
        hid_device_info* list = hid_enumerate(vid, pid);
        for (auto* d = list; d != nullptr; d = d->next) {
            found.push_back(*d);
        }
        hid_free_enumeration(list);
        return found;
    };
    // Zero matches any id: all three devices here, and with the vendor set below, both products of
    // that vendor.
    EXPECT_EQ(collect(0, 0).size(), 3u);
    const auto receivers = collect(0x1D57, 0);
    ASSERT_EQ(receivers.size(), 2u);
    // The fixture's device was added first and must come first.
    EXPECT_EQ(receivers[0].path, path);
    const auto fourK = collect(0x1D57, 0xFA65);
    ASSERT_EQ(fourK.size(), 1u);
    EXPECT_EQ(fourK[0].usage_page, 0xFF01);
    EXPECT_EQ(fourK[0].usage, 2);
    EXPECT_EQ(fourK[0].release_number & 0xFF, 0x18);
    EXPECT_EQ(fourK[0].interface_number, 2);
    EXPECT_TRUE(collect(0x1D57, 0x1234).empty());
    // Freeing an empty result is allowed.
    hid_free_enumeration(nullptr);
}

// One thread sends through page while the other assigns and closes it. A send must see either a
// complete handle, giving 2, or none, giving -1.
TEST_F(HidSeamTest, OneHandleVariableCanBeReplacedWhileAnotherThreadUsesIt) {
    DeviceHandle page = hid_open_path(path);
    std::thread sender([&] {
        const unsigned char packet[] = {0x06, 0x09};
        for (int i = 0; i < 500; ++i) {
            const int result = hid_send_feature_report(page, packet, sizeof packet);
            EXPECT_TRUE(result == 2 || result == -1);
        }
    });
    for (int i = 0; i < 500; ++i) {
        DeviceHandle fresh = hid_open_path(path);
        page = fresh;
        // Page still shares the device at this point, so closing fresh must not close it.
        hid_close(fresh);
        // On even rounds the sender can meet an empty handle; on odd rounds the next assignment
        // replaces one that is still open.
        if (i % 2 == 0) {
            hid_close(page);
        }
    }
    sender.join();
    hid_close(page);
    // Any handle lost in the exchange would leave a device counted as open.
    EXPECT_EQ(backend->OpenDevices(path), 0);
}

} // namespace
} // namespace velqor::hid
