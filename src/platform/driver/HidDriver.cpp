#include "platform/driver/HidDriver.h"

#include "platform/hid/Backend.h"
#include "platform/hid/DevicePath.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace velqor::driver {
namespace {

// Which collections of the mouse carry what (not yet checked on every model): feature reports
// go to a vendor-defined collection, event reports come from the collection that the receivers
// use for theirs.
constexpr std::uint16_t kControlUsagePage = 0x000B;
constexpr std::uint16_t kVendorUsagePages = 0xFF00;
constexpr std::uint16_t kEventUsagePage = 0x000A;

constexpr std::uint8_t kEventReportId = 3;
constexpr std::size_t kEventReportSize = 5;
constexpr std::size_t kReadBufferSize = 64;
// Bounds how long a close waits for the reader.
constexpr int kReadTimeoutMs = 100;

std::string Upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool IsControlCollection(const hid::DeviceInfo& info) {
    return info.usage_page == kControlUsagePage || info.usage_page >= kVendorUsagePages;
}

} // namespace

HidDriver::~HidDriver() {
    Close_FeatureDevice();
    Close_DevMonitor();
}

int HidDriver::Set_VIDPID(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(mutex_);
    vendorId_ = vendorId;
    productId_ = productId;
    return 1;
}

bool HidDriver::IsCablePath(const std::string& path) const {
    const auto parsed = hid::ParseDevicePath(path);
    std::lock_guard lock(mutex_);
    return parsed && parsed->bus == hid::DeviceBus::Usb && parsed->vendorId == vendorId_ &&
           parsed->productId == productId_;
}

int HidDriver::Open_DevMonitor(MessagePoster post, std::uint32_t eventMessage,
                               std::uint32_t plugMessage) {
    Close_DevMonitor();
    // Subscribed before the enumeration, so that no arrival falls between the two.
    auto subscription = hid::SubscribeDeviceChanges(
        [this](std::uint32_t event, const std::string& path) { OnDeviceChange(event, path); });
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    {
        std::lock_guard lock(mutex_);
        vendorId = vendorId_;
        productId = productId_;
    }
    std::vector<std::string> present;
    hid::hid_device_info* devices = hid::hid_enumerate(vendorId, productId);
    for (auto* d = devices; d != nullptr; d = d->next) {
        if (IsCablePath(d->path)) {
            present.push_back(Upper(d->path));
        }
    }
    hid::hid_free_enumeration(devices);

    std::lock_guard lock(mutex_);
    post_ = std::move(post);
    eventMessage_ = eventMessage;
    plugMessage_ = plugMessage;
    presentPaths_.insert(present.begin(), present.end());
    subscription_ = std::move(subscription);
    return 1;
}

void HidDriver::Close_DevMonitor() {
    hid::DeviceChangeSubscription subscription;
    {
        std::lock_guard lock(mutex_);
        post_ = nullptr;
        presentPaths_.clear();
        subscription = std::move(subscription_);
    }
    // Outside the lock: it waits for a running notification, which takes the lock.
    subscription.reset();
}

void HidDriver::OnDeviceChange(std::uint32_t event, const std::string& path) {
    if (!IsCablePath(path)) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!post_) {
        return;
    }
    // One plug message per mouse, however many collections it brings or takes along.
    const bool wasPresent = !presentPaths_.empty();
    if (event == hid::DBT_DEVICEARRIVAL) {
        presentPaths_.insert(Upper(path));
    } else if (event == hid::DBT_DEVICEREMOVECOMPLETE) {
        presentPaths_.erase(Upper(path));
    }
    const bool isPresent = !presentPaths_.empty();
    if (isPresent != wasPresent) {
        post_(plugMessage_, isPresent ? 1 : 0, 0);
    }
}

int HidDriver::Open_FeatureDevice() {
    Close_FeatureDevice();
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    {
        std::lock_guard lock(mutex_);
        vendorId = vendorId_;
        productId = productId_;
    }
    std::optional<std::string> controlPath;
    std::optional<std::string> eventPath;
    std::optional<std::string> firstPath;
    hid::hid_device_info* devices = hid::hid_enumerate(vendorId, productId);
    for (auto* d = devices; d != nullptr; d = d->next) {
        if (!IsCablePath(d->path)) {
            continue;
        }
        if (!firstPath) {
            firstPath = d->path;
        }
        if (!controlPath && IsControlCollection(*d)) {
            controlPath = d->path;
        }
        if (!eventPath && d->usage_page == kEventUsagePage) {
            eventPath = d->path;
        }
    }
    hid::hid_free_enumeration(devices);
    if (!firstPath) {
        return 0;
    }
    hid::DeviceHandle control = hid::hid_open_path(controlPath.value_or(*firstPath));
    if (!control) {
        return 0;
    }
    // A handle of its own, so that the reader never holds up a feature report.
    hid::DeviceHandle events =
        hid::hid_open_path(eventPath.value_or(controlPath.value_or(*firstPath)));

    std::lock_guard lock(deviceMutex_);
    control_ = std::move(control);
    if (events) {
        reader_ = std::jthread(
            [this, events = std::move(events)](std::stop_token stop) { ReadEvents(stop, events); });
    }
    return 1;
}

void HidDriver::Close_FeatureDevice() {
    std::lock_guard lock(deviceMutex_);
    if (reader_.joinable()) {
        reader_.request_stop();
        reader_.join();
    }
    hid::hid_close(control_);
}

int HidDriver::SetFeature(const unsigned char* buffer, int length) {
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    return hid::hid_send_feature_report(control_, buffer, static_cast<std::size_t>(length)) > 0 ? 1
                                                                                                : 0;
}

int HidDriver::GetFeature(unsigned char* buffer, int length) {
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    return std::max(hid::hid_get_feature_report(control_, buffer, static_cast<std::size_t>(length)),
                    0);
}

void HidDriver::ReadEvents(const std::stop_token& stop, const hid::DeviceHandle& events) {
    std::array<unsigned char, kReadBufferSize> report{};
    while (!stop.stop_requested()) {
        const int n = hid::hid_read_timeout(events, report.data(), report.size(), kReadTimeoutMs);
        if (n < 0) {
            return; // the mouse is gone; its removal comes from the plug monitor
        }
        if (static_cast<std::size_t>(n) < kEventReportSize || report[0] != kEventReportId) {
            continue;
        }
        const std::uintptr_t word = (std::uintptr_t(report[2]) << 8) | report[1];
        const std::intptr_t value = (std::intptr_t(report[4]) << 8) | report[3];
        std::lock_guard lock(mutex_);
        if (post_) {
            post_(eventMessage_, word, value);
        }
    }
}

} // namespace velqor::driver
