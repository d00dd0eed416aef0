#pragma once

// A mouse of one model on the USB cable, over a FakeHidBackend: it takes the feature reports
// the cable driver writes, logs each with its virtual time, sends event reports, comes and goes,
// and injects faults. Receivers and Bluetooth LE join as further carriers of the same mouse.

#include "emulator/DeviceDescriptors.h"
#include "emulator/FakeHidBackend.h"
#include "model/ModelTable.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqor::emulator {

struct MouseReport {
    std::int64_t timeMs; // virtual time at which the report reached the mouse
    std::vector<std::uint8_t> bytes;
    bool taken;
};

class EmulatedCableMouse {
public:
    EmulatedCableMouse(std::shared_ptr<FakeHidBackend> backend, const ModelDescriptor& model,
                       std::string port = "1-1",
                       DeclaredLengths lengths = DeclaredLengths::PacketLengths);
    ~EmulatedCableMouse();
    EmulatedCableMouse(const EmulatedCableMouse&) = delete;
    EmulatedCableMouse& operator=(const EmulatedCableMouse&) = delete;

    const ModelDescriptor& Model() const { return model_; }
    const std::string& ControlPath() const { return controlPath_; }
    const std::string& EventPath() const { return eventPath_; }
    std::vector<hid::DeviceInfo> Collections() const { return {control_, events_}; }

    // Adds or removes the mouse's collections; the backend publishes each change.
    void Plug();
    void Unplug();
    bool Plugged() const;

    // The next `count` feature reports are refused.
    void FailFeatureReports(int count);
    // The mouse goes away while it takes report `index` (0 = the next one), which fails.
    void UnplugAtFeatureReport(int index);

    // An event report [3, tag, type, value low, value high] with the model's tag, or another.
    void SendEvent(std::uint8_t type, std::uint16_t value);
    void SendEventWithTag(std::uint8_t tag, std::uint8_t type, std::uint16_t value);
    // Any bytes as an input report of the event collection.
    void SendRawReport(std::vector<std::uint8_t> report);

    // Every feature report offered to the mouse, taken or refused, in order.
    std::vector<MouseReport> FeatureReports() const;
    std::vector<std::vector<std::uint8_t>> TakenReports() const;
    void ClearLog();

private:
    int OnFeatureReport(std::span<const std::uint8_t> data);

    std::shared_ptr<FakeHidBackend> backend_;
    const ModelDescriptor& model_;
    std::string node_;
    std::string controlPath_;
    std::string eventPath_;
    hid::DeviceInfo control_;
    hid::DeviceInfo events_;

    mutable std::mutex mutex_;
    bool plugged_ = false;
    int failCount_ = 0;
    int unplugAt_ = -1;
    std::vector<MouseReport> reports_;
};

} // namespace velqor::emulator
