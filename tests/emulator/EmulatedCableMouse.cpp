/*
 * Plays a cable mouse by registering two interfaces with the fake backend: one receives feature
 * reports through a callback, the other carries queued events. Each feature report passes through
 * OnFeatureReport, which applies the armed faults, logs the outcome and answers with a byte count
 * or -1. The mutex guards the plug state, the fault counters and the log, and is released before
 * the backend is called.
 */
#include "emulator/EmulatedCableMouse.h"

#include "platform/win/Clock.h"

namespace velqor::emulator {

// The model is kept by reference and must outlive this object. at() throws if the descriptor
// yields fewer than two collections.
EmulatedCableMouse::EmulatedCableMouse(std::shared_ptr<FakeHidBackend> backend,
                                       const ModelDescriptor& model, std::string port,
                                       DeclaredLengths lengths)
    : backend_(std::move(backend))
    , model_(model)
    , node_(port + ":1") {
    // Collection 1 takes the packets, collection 2 sends the events.
    const std::vector<hid::DeviceInfo> collections =
        UsbInterfaceCollections({.vendorId = model.wiredVid,
                                 .productId = model.wiredPid,
                                 .release = kCableRelease,
                                 .interfaceNumber = kCablePacketInterface,
                                 .port = std::move(port),
                                 .reportDescriptor = CablePacketDescriptor(model, lengths)});
    control_ = collections.at(0);
    events_ = collections.at(1);
    controlPath_ = control_.path;
    eventPath_ = events_.path;
}

EmulatedCableMouse::~EmulatedCableMouse() {
    // The control interface's callback holds this, so the interfaces are withdrawn before the
    // members go.
    Unplug();
}

void EmulatedCableMouse::Plug() {
    {
        std::lock_guard lock(mutex_);
        if (plugged_) {
            return;
        }
        // Set before the interfaces are added, so that a second Plug returns early.
        plugged_ = true;
    }
    EmulatedInterface control{control_, nullptr, nullptr, nullptr};
    control.onSendFeature = [this](std::span<const std::uint8_t> data) {
        return OnFeatureReport(data);
    };
    control.node = node_;
    backend_->Add(std::move(control));
    EmulatedInterface events{events_, nullptr, nullptr, nullptr};
    events.node = node_;
    backend_->Add(std::move(events));
}

void EmulatedCableMouse::Unplug() {
    {
        std::lock_guard lock(mutex_);
        if (!plugged_) {
            return;
        }
        plugged_ = false;
    }
    backend_->Remove(eventPath_);
    backend_->Remove(controlPath_);
}

bool EmulatedCableMouse::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

void EmulatedCableMouse::FailFeatureReports(int count) {
    std::lock_guard lock(mutex_);
    // Replaces any count still pending; 0 cancels it.
    failCount_ = count;
}

void EmulatedCableMouse::UnplugAtFeatureReport(int index) {
    std::lock_guard lock(mutex_);
    unplugAt_ = index;
}

// With unplugAt_ at 2, two reports count it down to 0, the third unplugs the mouse and fails, and
// the counter rests at -1, which means disarmed. Refused reports count down too, but the
// unplugging report uses up none of failCount_.
int EmulatedCableMouse::OnFeatureReport(std::span<const std::uint8_t> data) {
    const std::int64_t now = win::GetClock().Now();
    bool unplug = false;
    bool taken = true;
    {
        std::lock_guard lock(mutex_);
        if (unplugAt_ == 0) {
            unplug = true;
            taken = false;
        } else if (failCount_ > 0) {
            --failCount_;
            taken = false;
        }
        if (unplugAt_ >= 0) {
            --unplugAt_;
        }
        reports_.push_back({now, {data.begin(), data.end()}, taken});
    }
    if (unplug) {
        // Unplug locks the same non-recursive mutex, so it has to wait until the block above has
        // released it.
        Unplug();
    }
    return taken ? static_cast<int>(data.size()) : -1;
}

void EmulatedCableMouse::SendEvent(std::uint8_t type, std::uint16_t value) {
    SendEventWithTag(model_.tag, type, value);
}

void EmulatedCableMouse::SendEventWithTag(std::uint8_t tag, std::uint8_t type,
                                          std::uint16_t value) {
    // Low byte first: value 0x0102 ends the report with 02 01. The five bytes match the length
    // EventCollection declares.
    SendRawReport({kEventReportId, tag, type, static_cast<std::uint8_t>(value & 0xFF),
                   static_cast<std::uint8_t>(value >> 8)});
}

void EmulatedCableMouse::SendRawReport(std::vector<std::uint8_t> report) {
    backend_->QueueInput(eventPath_, std::move(report));
}

std::vector<MouseReport> EmulatedCableMouse::FeatureReports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

std::vector<std::vector<std::uint8_t>> EmulatedCableMouse::TakenReports() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::uint8_t>> taken;
    for (const MouseReport& report : reports_) {
        if (report.taken) {
            taken.push_back(report.bytes);
        }
    }
    return taken;
}

void EmulatedCableMouse::ClearLog() {
    std::lock_guard lock(mutex_);
    // Clears the log alone; armed faults stay armed.
    reports_.clear();
}

} // namespace velqor::emulator
