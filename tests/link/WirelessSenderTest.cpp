/*
 * Checks how a session's packets travel over the wireless routes: how often they are repeated, how
 * they are framed and when they count as written. A test adds a fake receiver, stores its open
 * handle in the sender and raises the matching link flag, or sets a GattWriter for Bluetooth LE.
 * Handle and flag are in place before Request, which passes a page message to the link and lets
 * the emulated time run. The results are then read from the backend's log of transfers or from
 * RecordingGatt, mostly as hex text.
 */
#include "CableLinkFixture.h"
#include "link/DeviceRequest.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/LinkFrames.h"
#include "link/protocol/MacroPages.h"
#include "model/FunctionCodes.h"

#include <algorithm>

namespace velqor::test {
namespace {

using emulator::EmulatedInterface;
using emulator::Transfer;
using emulator::TransferKind;

// Keeps each write as hex text, so that it compares directly with what Report gives.
struct RecordingGatt final : GattWriter {
    int WriteCharacteristic(const std::uint8_t* data, int length) override {
        writes.push_back(HexOf({data, static_cast<std::size_t>(length)}));
        return 1;
    }
    std::vector<std::string> writes;
};

class WirelessSender : public CableLinkFixture, public testing::Test {
protected:
    // Model 9 with no cable, its first apply taken as done.
    void SetUp() override {
        Start(9, false);
        link->Session().Lock()->apply = {false, true};
    }

    std::string AddReceiver(std::uint16_t pid, EmulatedInterface interface = {}) {
        emulator::UsbCollectionFacts facts;
        facts.vendorId = kWiredVid;
        facts.productId = pid;
        facts.port = "2-1";
        interface.info = emulator::UsbCollection(facts);
        // Taken before the move below, which leaves the interface unspecified. The tests open the
        // receiver and find its transfers by this path.
        const std::string path = interface.info.path;
        backend->Add(std::move(interface));
        return path;
    }

    // Returns when runMs of emulated time have passed, whether or not the request is done, so
    // runMs must cover the repetitions: ten tries 500 ms apart span 4500 ms of the default 20000.
    void Request(std::uint32_t id, std::int64_t runMs = 20000) {
        link->OnPageMessage(PageMessage(page_message::WM_DEVICE_REQUEST), id, 0);
        window.RunFor(runMs);
    }

    // Keeps the order of the log, on which the checks of time gaps and frame order depend.
    std::vector<Transfer> TransfersTo(const std::string& path, TransferKind kind) const {
        std::vector<Transfer> found;
        for (const Transfer& t : backend->Transfers()) {
            if (t.path == path && t.kind == kind) {
                found.push_back(t);
            }
        }
        return found;
    }
};

// Without an acknowledgement an ordinary packet goes to the 2.4 GHz receiver ten times,
// 500 ms apart; an acknowledgement ends the repetitions.
TEST_F(WirelessSender, ReceiverRepeatsUntilAcknowledged) {
    const std::string path = AddReceiver(0xFA60);
    link->Sender().Receivers().receiverControl = hid::hid_open_path(path);
    link->Session().Lock()->links.receiverLinkUp = 1;

    Request(REQ_POLLING_RATE);
    const auto writes = TransfersTo(path, TransferKind::SendFeature);
    ASSERT_EQ(writes.size(), 10u);
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].timeMs - writes[i - 1].timeMs, 500);
    }
    EXPECT_EQ(HexOf(writes[0].bytes), Report(BuildPollingRatePacket(model(), Current())));
}

TEST_F(WirelessSender, AcknowledgedReceiverWriteGoesOnce) {
    EmulatedInterface receiver;
    // The acknowledgement arrives inside the write itself, before the sender has its result, so it
    // must already count for the packet that is being sent.
    receiver.onSendFeature = [this](std::span<const std::uint8_t> data) {
        link->OnDeviceEvent(EventCarrier::Receiver, {model().tag, EVT_WRITE_ACK, 0x0100});
        return static_cast<int>(data.size());
    };
    const std::string path = AddReceiver(0xFA60, std::move(receiver));
    link->Sender().Receivers().receiverControl = hid::hid_open_path(path);
    link->Session().Lock()->links.receiverLinkUp = 1;

    Request(REQ_DPI);
    EXPECT_EQ(TransfersTo(path, TransferKind::SendFeature).size(), 1u);
}

// A macro page goes to the receiver as three reports per pass, the third of used length 12.
TEST_F(WirelessSender, ReceiverMacroPagePasses) {
    const std::string path = AddReceiver(0xFA60);
    link->Sender().Receivers().receiverControl = hid::hid_open_path(path);
    {
        // The inner block gives up the lock before Request lets the sender work on the same
        // session.
        const auto s = link->Session().Lock();
        s->links.receiverLinkUp = 1;
        s->Current()->Visit([](auto& p) {
            p.keys[0].functionCode = FN_MACRO;
            // Only the count is set. The actions keep their default content, which is enough
            // because the expected page is built from the same profile.
            p.keys[0].actionCount = 2;
        });
        s->apply.fullWrite = true;
    }
    // At 500 ms a try the six packets take about 30 s, so the default 20 s would end before the
    // macro page.
    Request(REQ_APPLY, 60000); // six packets of ten tries, then the macro page
    const auto writes = TransfersTo(path, TransferKind::SendFeature);
    const auto pages = BuildMacroPages(model(), Current(), 0);
    std::vector<std::string> macro;
    for (const Transfer& t : writes) {
        // Ordinary packets go out as feature reports too; the first byte tells the macro reports
        // apart.
        if (t.bytes[0] == CMD_MACRO_PAGE) {
            macro.push_back(HexOf(t.bytes));
        }
    }
    ASSERT_EQ(macro.size(), 30u); // ten passes without an acknowledgement
    // Entries 0 to 2 are the first pass, with the chunks in rising order.
    for (int chunk = 0; chunk < 3; ++chunk) {
        EXPECT_EQ(macro[static_cast<std::size_t>(chunk)], Report(MacroPageReport(pages[0], chunk)));
    }
    EXPECT_EQ(Flags(), (ApplyFlags{true, true})); // nothing was acknowledged
}

// A macro page goes to the 4K receiver as its two frames once per pass, and whole over
// Bluetooth LE.
TEST_F(WirelessSender, MacroPageOn4kAndBluetooth) {
    {
        const auto s = link->Session().Lock();
        s->Current()->Visit([](auto& p) {
            p.keys[0].functionCode = FN_MACRO;
            p.keys[0].actionCount = 2;
        });
    }
    // Built before the first apply and used for both routes, so the macro must stay unchanged
    // until the last check.
    const auto pages = BuildMacroPages(model(), Current(), 0);
    ASSERT_FALSE(pages.empty());
    const std::string first = Report(MacroFrameFor4k(pages[0], 0));
    const std::string second = Report(MacroFrameFor4k(pages[0], 1));

    const std::string path = AddReceiver(0xFA65);
    link->Sender().Receivers().control4k = hid::hid_open_path(path);
    link->Session().Lock()->links.link4kUp = 1;
    link->Session().Lock()->apply.fullWrite = true;
    Request(REQ_APPLY);
    std::vector<std::string> frames;
    for (const Transfer& t : TransfersTo(path, TransferKind::Write)) {
        // The apply writes its other packets the same way, so only exact matches with the two
        // frames are kept, in the order they were sent.
        if (HexOf(t.bytes) == first || HexOf(t.bytes) == second) {
            frames.push_back(HexOf(t.bytes));
        }
    }
    // Two passes, each with both frames in order. Sending the first frame twice and then the
    // second twice would fail here.
    EXPECT_EQ(frames, (std::vector<std::string>{first, second, first, second}));

    RecordingGatt gatt;
    link->Sender().SetGattWriter(&gatt);
    {
        const auto s = link->Session().Lock();
        // The 4K link is taken down so that the second apply goes over Bluetooth LE, and fullWrite
        // is raised again for it.
        s->links.link4kUp = 0;
        s->links.bleLinkUp = 1;
        s->apply.fullWrite = true;
    }
    Request(REQ_APPLY);
    EXPECT_EQ(std::count(gatt.writes.begin(), gatt.writes.end(), Report(pages[0])), 1);
    // gatt ends with this test while the link lives on in the fixture, so the sender must let go
    // of the pointer first.
    link->Sender().SetGattWriter(nullptr);
}

// The 4K receiver takes the framed packet once and then waits 500 ms.
TEST_F(WirelessSender, FourKFrame) {
    const std::string path = AddReceiver(0xFA65);
    link->Sender().Receivers().control4k = hid::hid_open_path(path);
    link->Session().Lock()->links.link4kUp = 1;

    Request(REQ_POLLING_RATE);
    const auto writes = TransfersTo(path, TransferKind::Write);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(HexOf(writes[0].bytes),
              Report(FrameFor4k(BuildPollingRatePacket(model(), Current()))));
    // The packet counts as written although nothing in this test answers it.
    EXPECT_EQ(LastWritten(), Current());
}

// The 4K-handshake receiver: a frame, the first reply, the completion reply.
TEST_F(WirelessSender, HandshakeReplies) {
    emulator::FakeHidBackend* fake = backend.get(); // a shared copy would keep it alive
    // The callback has to exist before AddReceiver can return the path, so it shares a string that
    // is filled in afterwards, ahead of the first write.
    auto receiverPath = std::make_shared<std::string>();
    EmulatedInterface receiver;
    receiver.onWrite = [fake, receiverPath](std::span<const std::uint8_t> data) {
        // Both replies are in the queue when the write returns, the first reply ahead of the
        // completion. The sender takes them one at a time, which gives the two reads expected
        // below.
        fake->QueueInput(*receiverPath, Hex("00 00 C0 01"));
        fake->QueueInput(*receiverPath, Hex("00 00 C1 01"));
        return static_cast<int>(data.size());
    };
    *receiverPath = AddReceiver(0xFA65, std::move(receiver));
    link->Sender().Receivers().controlHandshake = hid::hid_open_path(*receiverPath);
    link->Session().Lock()->links.link4kHandshakeUp = 1;

    Request(REQ_LIGHTING);
    EXPECT_EQ(TransfersTo(*receiverPath, TransferKind::Write).size(), 1u);
    EXPECT_EQ(TransfersTo(*receiverPath, TransferKind::Read).size(), 2u);
    EXPECT_EQ(LastWritten(), Current());
}

// Over Bluetooth LE the polling rate is never written, and counts as delivered; other packets
// go whole to the characteristic.
TEST_F(WirelessSender, BluetoothSkipsThePollingRate) {
    RecordingGatt gatt;
    link->Sender().SetGattWriter(&gatt);
    link->Session().Lock()->links.bleLinkUp = 1;
    {
        const auto s = link->Session().Lock();
        s->Current()->RateIndex() = 2;
    }
    Request(REQ_POLLING_RATE);
    EXPECT_TRUE(gatt.writes.empty());
    EXPECT_EQ(LastWritten(), Current());

    // The list was still empty, so a single entry afterwards shows that the key map went out once
    // and that the skipped polling rate did not follow it.
    Request(REQ_KEY_MAP);
    EXPECT_EQ(gatt.writes, std::vector<std::string>{Report(BuildKeyMapPacket(model(), Current()))});
    link->Sender().SetGattWriter(nullptr);
}

} // namespace
} // namespace velqor::test
