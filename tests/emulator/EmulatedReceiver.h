#pragma once

// A USB receiver of one of the three kinds with one mouse behind it, over a FakeHidBackend: one
// interface with a keyboard, a consumer-control, the input and the control collection, the
// packets the mouse takes, its replies and acknowledgements on the program's clock, the mouse's
// event reports, and faults.

#include "emulator/DeviceDescriptors.h"
#include "emulator/FakeHidBackend.h"
#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqor::emulator {

// What the 4K-handshake receiver answers: a first reply to every frame, and a completion reply
// when a packet is whole (after its one frame, or after the second frame of a macro page).
enum class HandshakeAnswer {
    FirstAndCompletion,
    FirstOnly,       // the completion reply is missing
    ExtraCompletion, // one completion reply too many
    Nothing,         // the receiver never answers
};

class EmulatedReceiver {
public:
    EmulatedReceiver(std::shared_ptr<FakeHidBackend> backend, LinkKind kind,
                     const ModelDescriptor& mouse, std::string port,
                     DeclaredLengths lengths = DeclaredLengths::PacketLengths);
    ~EmulatedReceiver();
    EmulatedReceiver(const EmulatedReceiver&) = delete;
    EmulatedReceiver& operator=(const EmulatedReceiver&) = delete;

    const ModelDescriptor& Mouse() const { return mouse_; }
    const std::string& ControlPath() const { return control_.path; }
    const std::string& InputPath() const { return input_.path; }
    const std::string& KeyboardPath() const { return keyboard_.path; }
    std::vector<hid::DeviceInfo> Collections() const {
        return {keyboard_, consumer_, input_, control_};
    }

    // Adds or removes both collections, control first; the backend publishes each change.
    void Plug();
    void Unplug();

    // 2.4 GHz: each packet is acknowledged latencyMs after it was taken; a negative latency
    // acknowledges nothing.
    void SetAckLatency(std::int64_t latencyMs);
    void SetHandshakeAnswer(HandshakeAnswer answer);

    // An event report [3, tag, type, value low, value high] of the mouse, or with another tag.
    void SendEvent(std::uint8_t type, std::uint16_t value);
    void SendEventWithTag(std::uint8_t tag, std::uint8_t type, std::uint16_t value);
    // A key press and a volume step, as a receiver sends for the mouse's keyboard buttons.
    void SendKeyboardAndConsumerReports();

    // What reached the mouse: feature reports (2.4 GHz) or frames whose sums were right (4K).
    std::vector<std::vector<std::uint8_t>> Taken() const;
    // 4K frames refused for a wrong size, report id or sum.
    int BadFrames() const;

private:
    int OnFeatureReport(std::span<const std::uint8_t> data);
    int OnFrame(std::span<const std::uint8_t> data);

    std::shared_ptr<FakeHidBackend> backend_;
    const LinkKind kind_;
    const ModelDescriptor& mouse_;
    std::string node_;
    hid::DeviceInfo keyboard_;
    hid::DeviceInfo consumer_;
    hid::DeviceInfo input_;
    hid::DeviceInfo control_;

    mutable std::mutex mutex_;
    bool plugged_ = false;
    std::int64_t ackLatencyMs_ = 0;
    HandshakeAnswer answer_ = HandshakeAnswer::FirstAndCompletion;
    std::vector<std::vector<std::uint8_t>> taken_;
    int badFrames_ = 0;
};

} // namespace velqor::emulator
