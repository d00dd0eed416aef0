#pragma once

// The one road from a page to its mouse: chooses the first link that is up, frames the packet
// for it and writes it with the link's pauses, repetitions and acknowledgement waits.

#include "link/protocol/DevicePacket.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "platform/hid/Hid.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace velqor {

namespace driver {
class HidDriver;
}

class DeviceSession;
class LinkHost;

// The Bluetooth LE characteristic write of the page's GATT link.
class GattWriter {
public:
    // 1 when written, 0 when not.
    virtual int WriteCharacteristic(const std::uint8_t* data, int length) = 0;

protected:
    ~GattWriter() = default;
};

// The receiver interfaces bound to the model; written by the main window from any thread.
struct ReceiverHandles {
    hid::DeviceHandle receiverControl;  // 2.4 GHz receiver
    hid::DeviceHandle control4k;        // 4K receiver
    hid::DeviceHandle controlHandshake; // 4K-handshake receiver
};

// Pauses and counts of the wireless links that differ by model, in ms.
struct SenderTimings {
    int receiverPause;      // after each ordinary 2.4 GHz write
    int receiverMacroPause; // after each 2.4 GHz macro-page report
    int macroPasses4k;      // 4K macro-page passes
    int macroFramePause4k;  // after each 4K macro-page frame
    int macroPassPause4k;   // after each 4K macro-page pass
};
SenderTimings SenderTimingsOf(const ModelDescriptor& model);

enum class SendResult : std::uint8_t {
    NotTaken,
    Taken,
    SkippedOnBle, // CMD_POLLING_RATE is never written to Bluetooth LE
};

// Whether the request counts the packet as delivered.
constexpr bool Delivered(SendResult result) {
    return result != SendResult::NotTaken;
}

class PacketSender {
public:
    PacketSender(const ModelDescriptor& model, DeviceSession& session, LinkHost& host,
                 driver::HidDriver& cable);

    ReceiverHandles& Receivers() { return receivers_; }
    // Null: no Bluetooth LE writes. Any thread: waits for a write under way, so that the old
    // writer may go once this returns.
    void SetGattWriter(GattWriter* writer);

    // Whether a link took the packet. The calling thread blocks for the whole transfer.
    SendResult SendPacket(const DevicePacket& packet);

    // The OLED picture over the cable, page by page; pageSent runs after each image page and
    // tells whether to go on. True when every report was written.
    bool SendOledImage(const ProfileRecord& record, const std::function<bool()>& pageSent);

private:
    bool SendWired(const DevicePacket& packet);
    bool SendReceiver(const DevicePacket& packet);
    bool Send4k(const DevicePacket& packet);
    bool Send4kHandshake(const DevicePacket& packet);
    SendResult SendBle(const DevicePacket& packet);
    bool WriteAcknowledged();
    void ClearWriteAck();

    const ModelDescriptor& model_;
    DeviceSession& session_;
    LinkHost& host_;
    driver::HidDriver& cable_;
    ReceiverHandles receivers_;
    std::mutex gattMutex_; // held while gatt_ writes
    GattWriter* gatt_ = nullptr;
    SenderTimings timings_;
};

} // namespace velqor
