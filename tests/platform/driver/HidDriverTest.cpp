/*
 * Runs the HID driver against a fake backend in place of the system's devices. A mouse is three
 * collections: a pointer, which the driver leaves alone, one that delivers event reports and one
 * that takes feature reports. Adding and removing them produces plug messages, and queued input
 * produces event messages; both reach a mailbox through the poster given to Open_DevMonitor.
 * Packets travel the other way, through SetFeature into the backend's log of transfers. Plug
 * messages can be checked straight away, while events have to be waited for.
 */
#include "platform/driver/HidDriver.h"

#include "emulator/DeviceDescriptors.h"
#include "emulator/FakeHidBackend.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <tuple>
#include <vector>

namespace velqor::driver {
namespace {

using emulator::EmulatedInterface;
using emulator::FakeHidBackend;
using emulator::ScopedBackend;
using emulator::TransferKind;
using emulator::UsbCollection;
using emulator::UsbInterfaceCollections;

constexpr std::uint16_t kVid = 0x1D57;
constexpr std::uint16_t kPid = 0x2272;
constexpr std::uint32_t kEventMessage = 0x683;
constexpr std::uint32_t kPlugMessage = 0x684;

using Message = std::tuple<std::uint32_t, std::uintptr_t, std::intptr_t>;

// Collects what the driver posts; the reader thread posts, so tests may wait (bounded).
class Mailbox {
public:
    // The poster keeps a pointer to this mailbox, so the mailbox must outlive any driver that may
    // still post to it.
    MessagePoster Poster() {
        return [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
            std::lock_guard lock(mutex_);
            messages_.emplace_back(message, wParam, lParam);
            arrived_.notify_all();
        };
    }
    // Returns everything collected, even when ten seconds pass without enough messages, so a
    // missing message shows up as a failed comparison and not as a hang. Surplus messages are
    // returned as well.
    std::vector<Message> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return messages_.size() >= count; });
        return messages_;
    }
    // Returns a copy taken under the lock, so a later post cannot change what a test is comparing.
    std::vector<Message> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Message> messages_;
};

hid::DeviceInfo MouseCollection(int interfaceNumber, int collection, std::uint16_t usagePage,
                                std::uint16_t pid = kPid, const char* port = "1-3") {
    return UsbCollection({.vendorId = kVid,
                          .productId = pid,
                          .interfaceNumber = interfaceNumber,
                          .collection = collection,
                          .port = port,
                          .usagePage = usagePage});
}

// The event collection first, then the one that takes the packets: feature report 6 at nine
// bytes, feature report 7 at 64.
const std::vector<std::uint8_t> kPacketInterface = {
    0x05, 0x0A, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x03, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75,
    0x08, 0x95, 0x04, 0x81, 0x02, 0xC0, 0x05, 0x0B, 0x09, 0x00, 0xA1, 0x01, 0x85, 0x06, 0x09, 0x01,
    0x75, 0x08, 0x95, 0x08, 0xB1, 0x02, 0x85, 0x07, 0x09, 0x01, 0x95, 0x3F, 0xB1, 0x02, 0xC0};

// Splits one interface's report descriptor into its collections, in descriptor order: for
// kPacketInterface, index 0 is the event collection and index 1 the one that takes packets.
std::vector<hid::DeviceInfo> PacketCollections(std::vector<std::uint8_t> descriptor,
                                               std::uint16_t pid = kPid, const char* port = "1-3") {
    return UsbInterfaceCollections({.vendorId = kVid,
                                    .productId = pid,
                                    .interfaceNumber = 1,
                                    .port = port,
                                    .reportDescriptor = std::move(descriptor)});
}

// Member order matters here. The driver is declared last and so destroyed first, while the mailbox
// it posts to and the backend it uses still exist; the backend is likewise put in place before the
// driver is built.
class HidDriverTest : public ::testing::Test {
protected:
    // The ids decide which mouse the driver answers for, so they are set before a test opens or
    // monitors anything.
    HidDriverTest() { driver.Set_VIDPID(kVid, kPid); }

    // Adds the three collections one by one, as they would appear on the system. The optional
    // handler decides the result of feature writes; feature reads put 0x42 in byte 1 and report a
    // length of 3.
    void PlugMouse(emulator::OutputHandler onFeature = {}) {
        backend->Add({pointer, {}, {}, {}});
        backend->Add({events, {}, {}, {}});
        backend->Add({control, {}, std::move(onFeature), [](std::span<std::uint8_t> buffer) {
                          buffer[1] = 0x42;
                          return 3;
                      }});
    }
    void UnplugMouse() {
        backend->Remove(pointer.path);
        backend->Remove(events.path);
        backend->Remove(control.path);
    }
    // Returns the payloads of feature writes in the order they were sent, and also checks that
    // each one went to the control collection and not to another collection of the mouse.
    std::vector<std::vector<std::uint8_t>> FeaturesSent() const {
        std::vector<std::vector<std::uint8_t>> sent;
        for (const auto& transfer : backend->Transfers()) {
            if (transfer.kind == TransferKind::SendFeature) {
                EXPECT_EQ(transfer.path, control.path);
                sent.push_back(transfer.bytes);
            }
        }
        return sent;
    }

    // at(0) throws if the descriptor yields no collection, so a broken descriptor stops the test
    // before its body runs.
    const hid::DeviceInfo pointer =
        UsbInterfaceCollections({.vendorId = kVid,
                                 .productId = kPid,
                                 .interfaceNumber = 0,
                                 .port = "1-3",
                                 .reportDescriptor = emulator::PointerDescriptor()})
            .at(0);
    const hid::DeviceInfo events = PacketCollections(kPacketInterface).at(0);
    const hid::DeviceInfo control = PacketCollections(kPacketInterface).at(1);
    std::shared_ptr<FakeHidBackend> backend = std::make_shared<FakeHidBackend>();
    ScopedBackend scope{backend};
    Mailbox mailbox;
    HidDriver driver;
};

TEST_F(HidDriverTest, OnePlugMessagePerArrivalAndRemovalOfTheMouse) {
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);
    PlugMouse();
    // Three collections arrived but the mouse is announced once; the first parameter is 1 for an
    // arrival and 0 for a removal.
    EXPECT_EQ(mailbox.Messages(), (std::vector<Message>{{kPlugMessage, 1, 0}}));

    backend->Remove(pointer.path);
    backend->Remove(events.path);
    EXPECT_EQ(mailbox.Messages().size(), 1u); // still one collection left
    backend->Remove(control.path);
    EXPECT_EQ(mailbox.Messages(),
              (std::vector<Message>{{kPlugMessage, 1, 0}, {kPlugMessage, 0, 0}}));
}

TEST_F(HidDriverTest, AMousePresentAtStartIsNotAnnouncedButItsRemovalIs) {
    // Plugged before monitoring starts, so the driver has to take note of the mouse silently;
    // otherwise it could not report the removal below.
    PlugMouse();
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);
    EXPECT_TRUE(mailbox.Messages().empty());
    UnplugMouse();
    EXPECT_EQ(mailbox.Messages(), (std::vector<Message>{{kPlugMessage, 0, 0}}));
}

TEST_F(HidDriverTest, OtherDevicesAreIgnored) {
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);
    backend->Add({MouseCollection(0, 1, 0x000B, 0xFA60), {}, {}, {}}); // a receiver
    backend->Add({MouseCollection(0, 1, 0x000B, 0x2276), {}, {}, {}}); // another model
    // Has the right vendor and product ids but nothing else filled in beyond its path, which is
    // not enough to count as the mouse.
    backend->Add({{.path = "/dev/hidraw7", .vendor_id = kVid, .product_id = kPid}, {}, {}, {}});
    EXPECT_TRUE(mailbox.Messages().empty());
    EXPECT_EQ(driver.Open_FeatureDevice(), 0);
}

TEST_F(HidDriverTest, NothingIsPostedAfterCloseDevMonitor) {
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);
    driver.Close_DevMonitor();
    PlugMouse();
    // Opening still works without the monitor: closing the monitor stops the messages, not access
    // to the mouse.
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);
    backend->QueueInput(events.path, {3, 0x72, 0x10, 0x02, 0x00});
    driver.Close_FeatureDevice();
    UnplugMouse();
    EXPECT_TRUE(mailbox.Messages().empty());
}

TEST_F(HidDriverTest, SetFeatureWritesTheReportToTheControlCollection) {
    EXPECT_EQ(driver.Open_FeatureDevice(), 0);
    PlugMouse();
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);

    // Nine bytes, exactly the length declared for report 6, so it must arrive unchanged.
    const unsigned char rate[] = {0x06, 0x09, 0x01, 0x44, 0xBB, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(driver.SetFeature(rate, sizeof rate), 1);
    EXPECT_EQ(FeaturesSent(), (std::vector<std::vector<std::uint8_t>>{
                                  {0x06, 0x09, 0x01, 0x44, 0xBB, 0x00, 0x00, 0x00, 0x00}}));

    // The first byte selects the report to read. The result is the length the backend gave, 3, and
    // not the buffer's size of 8.
    unsigned char reply[8] = {0x07};
    EXPECT_EQ(driver.GetFeature(reply, sizeof reply), 3);
    EXPECT_EQ(reply[1], 0x42);
}

// As Windows sends them: a report shorter than its report id's declared length goes out padded
// with zeros, one as long as declared or of an undeclared id goes as it is.
TEST_F(HidDriverTest, FeatureReportsArePaddedToTheirDeclaredLength) {
    PlugMouse();
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);
    // Report 6 is declared at nine bytes, so these three gain six zeros. Report 7 is declared at
    // 64, so the four bytes of keyMap gain 60. Report 0x0C is not declared and keeps its three
    // bytes.
    const unsigned char shortRate[] = {0x06, 0x09, 0x01};
    const unsigned char keyMap[] = {0x07, 0x40, 0x01, 0x11};
    const unsigned char undeclared[] = {0x0C, 0x0A, 0x01};
    EXPECT_EQ(driver.SetFeature(shortRate, sizeof shortRate), 1);
    EXPECT_EQ(driver.SetFeature(keyMap, sizeof keyMap), 1);
    EXPECT_EQ(driver.SetFeature(undeclared, sizeof undeclared), 1);

    std::vector<std::uint8_t> paddedKeyMap(64, 0);
    std::copy(std::begin(keyMap), std::end(keyMap), paddedKeyMap.begin());
    EXPECT_EQ(FeaturesSent(),
              (std::vector<std::vector<std::uint8_t>>{
                  {0x06, 0x09, 0x01, 0, 0, 0, 0, 0, 0}, paddedKeyMap, {0x0C, 0x0A, 0x01}}));
}

// Only a mouse with both a collection that declares feature reports and one that declares the
// five-byte event report is opened; a half-usable one is refused and nothing stays open.
TEST_F(HidDriverTest, AMouseWithoutPacketOrEventCollectionIsRefused) {
    // The event collection takes up the first 22 bytes and the packet collection the rest, so
    // cutting there leaves one complete collection on either side.
    const std::vector<std::uint8_t> eventsOnly(kPacketInterface.begin(),
                                               kPacketInterface.begin() + 22);
    const std::vector<std::uint8_t> packetsOnly(kPacketInterface.begin() + 22,
                                                kPacketInterface.end());
    std::vector<std::uint8_t> shortEvent = kPacketInterface;
    shortEvent[18] = 0x02; // two bytes after the id
    std::vector<std::uint8_t> outputOnly = kPacketInterface;
    outputOnly[36] = outputOnly[44] = 0x91; // the packets' reports as output reports
    // The variants are plugged in one at a time and removed again, so that a collection of one
    // cannot complete the mouse of another.
    for (const auto& descriptor : {eventsOnly, packetsOnly, shortEvent, outputOnly}) {
        const std::vector<hid::DeviceInfo> collections = PacketCollections(descriptor);
        for (const hid::DeviceInfo& collection : collections) {
            backend->Add({collection, {}, {}, {}});
        }
        EXPECT_EQ(driver.Open_FeatureDevice(), 0);
        EXPECT_FALSE(driver.FeatureDeviceOpen());
        for (const hid::DeviceInfo& collection : collections) {
            // Refusing may involve opening a collection first; whatever was opened must be closed
            // again by the time the call returns 0.
            EXPECT_EQ(backend->OpenDevices(collection.path), 0);
            backend->Remove(collection.path);
        }
    }
}

TEST_F(HidDriverTest, SetFeatureFailuresAreReportedAsFailures) {
    const unsigned char packet[] = {0x06, 0x09, 0x01};
    EXPECT_EQ(driver.SetFeature(packet, sizeof packet), 0); // never opened

    // A handler that returns -1 makes the backend fail the write, which the driver has to turn
    // into its own failure value, 0.
    PlugMouse([](std::span<const std::uint8_t>) { return -1; });
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);
    EXPECT_EQ(driver.SetFeature(packet, sizeof packet), 0);
    EXPECT_EQ(driver.SetFeature(nullptr, 3), 0);
    EXPECT_EQ(driver.SetFeature(packet, 0), 0);
    // The backend logs a write even when it fails, so the single entry is the first call after
    // opening; the null pointer and the zero length add none.
    EXPECT_EQ(FeaturesSent().size(), 1u); // bad arguments never reach the device

    driver.Close_FeatureDevice();
    EXPECT_EQ(driver.SetFeature(packet, sizeof packet), 0);
    unsigned char reply[8] = {0x07};
    EXPECT_EQ(driver.GetFeature(reply, sizeof reply), 0);
}

TEST_F(HidDriverTest, SetFeatureFailsOnceTheMouseIsUnplugged) {
    PlugMouse();
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);
    // The driver still has the mouse open at this point; it has to report the failure although
    // nobody closed the device.
    UnplugMouse();
    const unsigned char packet[] = {0x06, 0x09, 0x01};
    EXPECT_EQ(driver.SetFeature(packet, sizeof packet), 0);
}

TEST_F(HidDriverTest, EventReportsBecomeDriverEvents) {
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);
    PlugMouse();
    ASSERT_EQ(driver.Open_FeatureDevice(), 1);
    backend->QueueInput(events.path, {5, 0x72, 0x41, 0x00, 0x00}); // not an event report
    backend->QueueInput(events.path, {3, 0x72, 0x41});             // too short
    // The four bytes after the report id form two 16-bit values, low byte first: 0x72, 0x41 give
    // 0x4172 and 0x03, 0x64 give 0x6403.
    backend->QueueInput(events.path, {3, 0x72, 0x41, 0x03, 0x64});
    // One byte longer than an event report; the trailing 0xEE is ignored and the rest gives 0x1072
    // and 0x0002.
    backend->QueueInput(events.path, {3, 0x72, 0x10, 0x02, 0x00, 0xEE});

    // The two rejected reports were queued ahead of the good ones, so had they been posted, they
    // would stand before them here and break the comparison.
    const std::vector<Message> expected = {
        {kPlugMessage, 1, 0}, {kEventMessage, 0x4172, 0x6403}, {kEventMessage, 0x1072, 0x0002}};
    EXPECT_EQ(mailbox.WaitFor(expected.size()), expected);
}

TEST_F(HidDriverTest, HandlesAreReleasedOnCloseReopenAndDestruction) {
    PlugMouse();
    {
        HidDriver scoped;
        scoped.Set_VIDPID(kVid, kPid);
        ASSERT_EQ(scoped.Open_FeatureDevice(), 1);
        // Opening again while open must release the earlier handles, so the counts below stay at 1
        // and do not rise to 2.
        ASSERT_EQ(scoped.Open_FeatureDevice(), 1);
        EXPECT_EQ(backend->OpenDevices(control.path), 1);
        EXPECT_EQ(backend->OpenDevices(events.path), 1);
        EXPECT_EQ(backend->OpenDevices(pointer.path), 0);
        scoped.Close_FeatureDevice();
        EXPECT_EQ(backend->OpenDevices(control.path), 0);
        EXPECT_EQ(backend->OpenDevices(events.path), 0);
        // Left open on purpose: the end of the block destroys the driver, and that alone has to
        // release both handles.
        ASSERT_EQ(scoped.Open_FeatureDevice(), 1);
    }
    EXPECT_EQ(backend->OpenDevices(control.path), 0);
    EXPECT_EQ(backend->OpenDevices(events.path), 0);
}

TEST_F(HidDriverTest, EachModelsDriverAnswersOnlyForItsOwnMouse) {
    HidDriver other;
    Mailbox otherMailbox;
    other.Set_VIDPID(kVid, 0x2276);
    // Different message numbers and a separate mailbox show which of the two drivers reacted.
    other.Open_DevMonitor(otherMailbox.Poster(), 0x6A3, 0x6A4);
    driver.Open_DevMonitor(mailbox.Poster(), kEventMessage, kPlugMessage);

    for (const hid::DeviceInfo& collection : PacketCollections(kPacketInterface, 0x2276, "2-1")) {
        backend->Add({collection, {}, {}, {}});
    }
    EXPECT_TRUE(mailbox.Messages().empty());
    EXPECT_EQ(otherMailbox.Messages(), (std::vector<Message>{{0x6A4, 1, 0}}));
    EXPECT_EQ(driver.Open_FeatureDevice(), 0);
    // Only the event and packet collections were added, which shows that opening does not depend
    // on a pointer collection.
    EXPECT_EQ(other.Open_FeatureDevice(), 1);
}

} // namespace
} // namespace velqor::driver
