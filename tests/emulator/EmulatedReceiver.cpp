/*
 * Acts as the device end of a receiver: Plug puts four collections on the fake backend and hooks a
 * handler to the control collection. What the program sends there arrives in OnFeatureReport or
 * OnFrame, depending on the receiver kind, and is recorded for Taken. Acknowledgements and mouse
 * events go back over the input collection, handshake replies over the control collection. mutex_
 * guards the record, the fault settings and the plugged flag, and is not held during calls to the
 * backend.
 */
#include "emulator/EmulatedReceiver.h"

#include "link/events/DeviceEvent.h"
#include "link/protocol/DevicePacket.h"
#include "link/protocol/LinkFrames.h"
#include "platform/win/Clock.h"

namespace velqor::emulator {

namespace {

std::vector<hid::DeviceInfo> ReceiverCollections(LinkKind link, const ModelDescriptor& mouse,
                                                 std::string port, DeclaredLengths lengths) {
    for (const ReceiverKind& kind : kReceiverKinds) {
        if (kind.link == link) {
            return UsbInterfaceCollections(
                {.vendorId = kind.ids.vid,
                 .productId = kind.ids.pid,
                 .release = ReceiverRelease(link),
                 .interfaceNumber = 0,
                 .port = std::move(port),
                 .reportDescriptor = ReceiverDescriptor(link, mouse, lengths)});
        }
    }
    // A link that is not in the receiver table gives an empty list, on which the constructor's
    // at(0) throws.
    return {};
}

bool FrameSumRight(std::span<const std::uint8_t> frame) {
    if (frame.size() != kFrame4kSize || frame[0] != 0x04) {
        return false;
    }
    // frame[1] counts the bytes up to and including the two of the sum. With 12, the sum covers
    // bytes 0 to 9 and is stored in bytes 10 and 11, high byte first. Below 2 this subtraction
    // wraps, but the test for 5 rejects such a frame before end is used as an index.
    const std::size_t end = static_cast<std::size_t>(frame[1]) - 2;
    if (frame[1] < 5 || end + 1 >= frame.size()) {
        return false;
    }
    const std::uint16_t sum = Sum16(frame.first(end));
    return frame[end] == (sum >> 8) && frame[end + 1] == (sum & 0xFF);
}

} // namespace

EmulatedReceiver::EmulatedReceiver(std::shared_ptr<FakeHidBackend> backend, LinkKind kind,
                                   const ModelDescriptor& mouse, std::string port,
                                   DeclaredLengths lengths)
    : backend_(std::move(backend))
    , kind_(kind)
    , mouse_(mouse)
    , node_(port + ":0") {
    const std::vector<hid::DeviceInfo> collections =
        ReceiverCollections(kind, mouse, port, lengths);
    keyboard_ = collections.at(0);
    consumer_ = collections.at(1);
    input_ = collections.at(2);
    control_ = collections.at(3);
}

EmulatedReceiver::~EmulatedReceiver() {
    Unplug();
}

void EmulatedReceiver::Plug() {
    {
        // The lock covers only the flag. The handlers added below take the same mutex, which is
        // not recursive, so it must be free when the backend is called.
        std::lock_guard lock(mutex_);
        if (plugged_) {
            return;
        }
        plugged_ = true;
    }
    for (const hid::DeviceInfo* info : {&keyboard_, &consumer_}) {
        EmulatedInterface other;
        other.info = *info;
        other.node = node_;
        backend_->Add(std::move(other));
    }
    EmulatedInterface control;
    control.info = control_;
    control.node = node_;
    control.timedReadsOnProgramClock = true; // the handshake replies' 250 ms waits
    // The 2.4 GHz kind takes its packets as feature reports, the 4K kinds as written frames. Both
    // handlers capture this, which is why the destructor unplugs.
    if (kind_ == LINK_RECEIVER) {
        control.onSendFeature = [this](std::span<const std::uint8_t> d) {
            return OnFeatureReport(d);
        };
    } else {
        control.onWrite = [this](std::span<const std::uint8_t> d) { return OnFrame(d); };
    }
    backend_->Add(std::move(control));
    EmulatedInterface input;
    input.info = input_;
    input.node = node_;
    input.timedReadsOnProgramClock = true; // the poll threads wait for reports
    backend_->Add(std::move(input));
}

void EmulatedReceiver::Unplug() {
    {
        std::lock_guard lock(mutex_);
        if (!plugged_) {
            return;
        }
        plugged_ = false;
    }
    backend_->Remove(control_.path);
    backend_->Remove(input_.path);
    backend_->Remove(consumer_.path);
    backend_->Remove(keyboard_.path);
}

void EmulatedReceiver::SetAckLatency(std::int64_t latencyMs) {
    std::lock_guard lock(mutex_);
    ackLatencyMs_ = latencyMs;
}

void EmulatedReceiver::SetHandshakeAnswer(HandshakeAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void EmulatedReceiver::SendEvent(std::uint8_t type, std::uint16_t value) {
    SendEventWithTag(mouse_.tag, type, value);
}

void EmulatedReceiver::SendEventWithTag(std::uint8_t tag, std::uint8_t type, std::uint16_t value) {
    // The value goes low byte first: 0x0164 is sent as 0x64, 0x01.
    backend_->QueueInput(input_.path,
                         {kEventReportId, tag, type, static_cast<std::uint8_t>(value & 0xFF),
                          static_cast<std::uint8_t>(value >> 8)});
}

void EmulatedReceiver::SendKeyboardAndConsumerReports() {
    backend_->QueueInput(keyboard_.path, {kKeyboardReportId, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0});
    backend_->QueueInput(consumer_.path, {kConsumerReportId, 0xE9, 0x00});
}

std::vector<std::vector<std::uint8_t>> EmulatedReceiver::Taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

int EmulatedReceiver::BadFrames() const {
    std::lock_guard lock(mutex_);
    return badFrames_;
}

int EmulatedReceiver::OnFeatureReport(std::span<const std::uint8_t> data) {
    std::int64_t latency = 0;
    {
        std::lock_guard lock(mutex_);
        taken_.emplace_back(data.begin(), data.end());
        latency = ackLatencyMs_;
    }
    // The packet is recorded either way; only the acknowledgement depends on the latency. A packet
    // taken at 1000 with a latency of 20 is acknowledged at 1020 on the program's clock.
    if (latency >= 0) {
        backend_->QueueInputAt(input_.path, {kEventReportId, mouse_.tag, EVT_WRITE_ACK, 0x00, 0x01},
                               win::GetClock().Now() + latency);
    }
    return static_cast<int>(data.size());
}

int EmulatedReceiver::OnFrame(std::span<const std::uint8_t> data) {
    HandshakeAnswer answer{};
    {
        std::lock_guard lock(mutex_);
        if (!FrameSumRight(data)) {
            ++badFrames_;
            // A refused frame is counted and gets no reply, yet the write reports its full size,
            // so the sender notices only the missing answer.
            return static_cast<int>(data.size());
        }
        taken_.emplace_back(data.begin(), data.end());
        // Copied under the lock, so a change of the setting from another thread does not alter the
        // replies to this frame halfway.
        answer = answer_;
    }
    if (kind_ != LINK_4K_HANDSHAKE || answer == HandshakeAnswer::Nothing) {
        return static_cast<int>(data.size());
    }
    const std::vector<std::uint8_t> first{kFrameReportId, 0x00, 0xC0, 0x01};
    const std::vector<std::uint8_t> completion{kFrameReportId, 0x00, 0xC1, 0x01};
    backend_->QueueInput(control_.path, first);
    // A macro page comes in two frames and is complete with the second.
    const bool firstHalfOfMacroPage = data[2] == 0x00 && data[3] == CMD_MACRO_PAGE;
    if (firstHalfOfMacroPage) {
        return static_cast<int>(data.size());
    }
    // One completion normally, none for FirstOnly, and a second one below for ExtraCompletion.
    if (answer != HandshakeAnswer::FirstOnly) {
        backend_->QueueInput(control_.path, completion);
    }
    if (answer == HandshakeAnswer::ExtraCompletion) {
        backend_->QueueInput(control_.path, completion);
    }
    return static_cast<int>(data.size());
}

} // namespace velqor::emulator
