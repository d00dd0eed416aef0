#include "emulator/EmulatedReceiver.h"

#include "link/events/DeviceEvent.h"
#include "link/protocol/DevicePacket.h"
#include "link/protocol/LinkFrames.h"
#include "platform/win/Clock.h"

namespace velqor::emulator {

namespace {

constexpr std::uint16_t kRelease4k = 0x0116;
constexpr std::uint16_t kReleaseHandshake = 0x0118;

const ReceiverKind& KindOf(LinkKind link) {
    for (const ReceiverKind& kind : kReceiverKinds) {
        if (kind.link == link) {
            return kind;
        }
    }
    return kReceiverKinds[0];
}

hid::DeviceInfo Collection(LinkKind link, const InterfaceMatch& match, int interfaceNumber,
                           const std::string& port) {
    const ReceiverKind& kind = KindOf(link);
    UsbCollectionFacts facts;
    facts.vendorId = kind.ids.vid;
    facts.productId = kind.ids.pid;
    facts.interfaceNumber = interfaceNumber;
    facts.port = port;
    facts.usagePage = match.usagePage;
    facts.usage = match.usage;
    facts.release = link == LINK_4K             ? kRelease4k
                    : link == LINK_4K_HANDSHAKE ? kReleaseHandshake
                                                : 0;
    return UsbCollection(facts);
}

bool FrameSumRight(std::span<const std::uint8_t> frame) {
    if (frame.size() != kFrame4kSize || frame[0] != 0x04) {
        return false;
    }
    const std::size_t end = static_cast<std::size_t>(frame[1]) - 2;
    if (frame[1] < 5 || end + 1 >= frame.size()) {
        return false;
    }
    const std::uint16_t sum = Sum16(frame.first(end));
    return frame[end] == (sum >> 8) && frame[end + 1] == (sum & 0xFF);
}

} // namespace

EmulatedReceiver::EmulatedReceiver(std::shared_ptr<FakeHidBackend> backend, LinkKind kind,
                                   const ModelDescriptor& mouse, std::string port)
    : backend_(std::move(backend))
    , kind_(kind)
    , mouse_(mouse)
    , control_(Collection(kind, KindOf(kind).control, 0, port))
    , input_(Collection(kind, KindOf(kind).input, 1, port)) {}

EmulatedReceiver::~EmulatedReceiver() {
    Unplug();
}

void EmulatedReceiver::Plug() {
    {
        std::lock_guard lock(mutex_);
        if (plugged_) {
            return;
        }
        plugged_ = true;
    }
    EmulatedInterface control;
    control.info = control_;
    control.timedReadsOnProgramClock = true; // the handshake replies' 250 ms waits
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
    backend_->QueueInput(input_.path, {3, tag, type, static_cast<std::uint8_t>(value & 0xFF),
                                       static_cast<std::uint8_t>(value >> 8)});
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
    if (latency >= 0) {
        backend_->QueueInputAt(input_.path, {3, mouse_.tag, EVT_WRITE_ACK, 0x00, 0x01},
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
            return static_cast<int>(data.size());
        }
        taken_.emplace_back(data.begin(), data.end());
        answer = answer_;
    }
    if (kind_ != LINK_4K_HANDSHAKE || answer == HandshakeAnswer::Nothing) {
        return static_cast<int>(data.size());
    }
    const std::vector<std::uint8_t> first{0x00, 0x00, 0xC0, 0x01};
    const std::vector<std::uint8_t> completion{0x00, 0x00, 0xC1, 0x01};
    backend_->QueueInput(control_.path, first);
    // A macro page comes in two frames and is complete with the second.
    const bool firstHalfOfMacroPage = data[2] == 0x00 && data[3] == CMD_MACRO_PAGE;
    if (firstHalfOfMacroPage) {
        return static_cast<int>(data.size());
    }
    if (answer != HandshakeAnswer::FirstOnly) {
        backend_->QueueInput(control_.path, completion);
    }
    if (answer == HandshakeAnswer::ExtraCompletion) {
        backend_->QueueInput(control_.path, completion);
    }
    return static_cast<int>(data.size());
}

} // namespace velqor::emulator
