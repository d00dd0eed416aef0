#include "emulator/EmulatedCableMouse.h"

#include "platform/win/Clock.h"

namespace velqor::emulator {

namespace {

constexpr std::uint16_t kControlUsagePage = 0xFF00;
constexpr std::uint16_t kEventUsagePage = 0x000A;
constexpr std::uint8_t kEventReportId = 3;

} // namespace

EmulatedCableMouse::EmulatedCableMouse(std::shared_ptr<FakeHidBackend> backend,
                                       const ModelDescriptor& model, std::string port)
    : backend_(std::move(backend))
    , model_(model) {
    UsbCollectionFacts facts;
    facts.vendorId = model.wiredVid;
    facts.productId = model.wiredPid;
    facts.port = std::move(port);
    facts.interfaceNumber = 1;
    facts.collection = 1;
    facts.usagePage = kControlUsagePage;
    control_ = UsbCollection(facts);
    facts.collection = 2;
    facts.usagePage = kEventUsagePage;
    events_ = UsbCollection(facts);
    controlPath_ = control_.path;
    eventPath_ = events_.path;
}

EmulatedCableMouse::~EmulatedCableMouse() {
    Unplug();
}

void EmulatedCableMouse::Plug() {
    {
        std::lock_guard lock(mutex_);
        if (plugged_) {
            return;
        }
        plugged_ = true;
    }
    EmulatedInterface control{control_, nullptr, nullptr, nullptr};
    control.onSendFeature = [this](std::span<const std::uint8_t> data) {
        return OnFeatureReport(data);
    };
    backend_->Add(std::move(control));
    backend_->Add(EmulatedInterface{events_, nullptr, nullptr, nullptr});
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
    failCount_ = count;
}

void EmulatedCableMouse::UnplugAtFeatureReport(int index) {
    std::lock_guard lock(mutex_);
    unplugAt_ = index;
}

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
        Unplug();
    }
    return taken ? static_cast<int>(data.size()) : -1;
}

void EmulatedCableMouse::SendEvent(std::uint8_t type, std::uint16_t value) {
    SendEventWithTag(model_.tag, type, value);
}

void EmulatedCableMouse::SendEventWithTag(std::uint8_t tag, std::uint8_t type,
                                          std::uint16_t value) {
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
    reports_.clear();
}

} // namespace velqor::emulator
