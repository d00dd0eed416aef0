/*
 * Drives a mouse on its USB cable through two handles: one carries feature reports both ways, the
 * other feeds a reader thread that turns event reports into posted messages. Device change
 * notifications arrive on another path and become plug messages. Both paths share the poster in
 * post_, and mutex_ guards it together with the ids and the set of present collections;
 * deviceMutex_ covers opening and closing. The ids decide which collections count as the mouse, so
 * Set_VIDPID has to come before the open calls.
 */
#include "platform/driver/HidDriver.h"

#include "platform/hid/Backend.h"
#include "platform/hid/DevicePath.h"
#include "platform/win/Trace.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace velqor::driver {
namespace {

constexpr std::uint8_t kEventReportId = 3;
constexpr std::size_t kEventReportSize = 5;
constexpr std::size_t kReadBufferSize = 64;
// Bounds how long a close waits for the reader.

// The packets are feature reports whose report id is their command; the events are input
// reports [3, tag, type, value low, value high]. Each goes to the collection whose descriptor
// declares it, as a Windows collection handle would take it.
bool TakesPackets(const hid::DeviceInfo& info) {
    return !info.reports.feature.empty();
}

bool SendsEvents(const hid::DeviceInfo& info) {
    // The map gives the declared size by report id. A shorter report is refused because ReadEvents
    // needs bytes 0 to 4.
    const auto it = info.reports.input.find(kEventReportId);
    return it != info.reports.input.end() && it->second >= kEventReportSize;
}

} // namespace

// Both sources of callbacks into this object end before its members go: the first call joins the
// reader, the second drops the subscription.
HidDriver::~HidDriver() {
    Close_FeatureDevice();
    Close_DevMonitor();
}

// Handles already open and the recorded presence stay as they are; the new ids take effect there
// at the next Open_FeatureDevice and Open_DevMonitor.
int HidDriver::Set_VIDPID(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(mutex_);
    vendorId_ = vendorId;
    productId_ = productId;
    return 1;
}

// Takes mutex_, which is not recursive, so no caller may hold it. Formatting the parsed path again
// gives enumeration and notifications the same key for one collection.
std::optional<std::string> HidDriver::CableCollectionKey(const std::string& path) const {
    const auto parsed = hid::ParseDevicePath(path);
    std::lock_guard lock(mutex_);
    if (!parsed || parsed->bus != hid::DeviceBus::Usb || parsed->vendorId != vendorId_ ||
        parsed->productId != productId_) {
        return std::nullopt;
    }
    return hid::FormatDevicePath(*parsed);
}

std::vector<hid::DeviceInfo> HidDriver::CableCollections() const {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    {
        // Copied out in a scope of its own, because CableCollectionKey locks the same mutex for
        // each device below.
        std::lock_guard lock(mutex_);
        vendorId = vendorId_;
        productId = productId_;
    }
    std::vector<hid::DeviceInfo> collections;
    hid::hid_device_info* devices = hid::hid_enumerate(vendorId, productId);
    for (auto* d = devices; d != nullptr; d = d->next) {
        if (CableCollectionKey(d->path)) {
            // Stored by value, since the list itself is freed before the return.
            collections.push_back(*d);
        }
    }
    hid::hid_free_enumeration(devices);
    return collections;
}

int HidDriver::Open_DevMonitor(MessagePoster post, std::uint32_t eventMessage,
                               std::uint32_t plugMessage) {
    Close_DevMonitor();
    // Subscribed before the enumeration, so that no arrival falls between the two.
    auto subscription = hid::SubscribeDeviceChanges(
        [this](std::uint32_t event, const std::string& path) { OnDeviceChange(event, path); });
    std::set<std::string> present;
    for (const hid::DeviceInfo& collection : CableCollections()) {
        present.insert(*CableCollectionKey(collection.path));
    }

    std::lock_guard lock(mutex_);
    post_ = std::move(post);
    eventMessage_ = eventMessage;
    plugMessage_ = plugMessage;
    // A mouse that is already plugged in is recorded without a plug message.
    presentCollections_.merge(present);
    subscription_ = std::move(subscription);
    return 1;
}

void HidDriver::Close_DevMonitor() {
    hid::DeviceChangeSubscription subscription;
    {
        std::lock_guard lock(mutex_);
        // Silences the reader thread too, which may still be running: both senders test post_ and
        // call it under mutex_. For the same reason a poster must not call back into a method that
        // takes this mutex.
        post_ = nullptr;
        presentCollections_.clear();
        subscription = std::move(subscription_);
    }
    // Outside the lock: it waits for a running notification, which takes the lock.
    subscription.reset();
}

void HidDriver::OnDeviceChange(std::uint32_t event, const std::string& path) {
    const auto key = CableCollectionKey(path);
    if (!key) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!post_) {
        return;
    }
    // One plug message per mouse, however many collections it brings or takes along.
    const bool wasPresent = !presentCollections_.empty();
    if (event == hid::DBT_DEVICEARRIVAL) {
        presentCollections_.insert(*key);
    } else if (event == hid::DBT_DEVICEREMOVECOMPLETE) {
        presentCollections_.erase(*key);
    }
    const bool isPresent = !presentCollections_.empty();
    // With two collections, the first arrival makes the set non-empty and posts 1, and the second
    // posts nothing; on removal, only the second one empties the set and posts 0.
    if (isPresent != wasPresent) {
        post_(plugMessage_, isPresent ? 1 : 0, 0);
    }
}

int HidDriver::Open_FeatureDevice() {
    Close_FeatureDevice();
    const std::vector<hid::DeviceInfo> collections = CableCollections();
    if (collections.empty()) {
        return 0;
    }
    // The two searches are independent, so one collection may serve both purposes.
    const auto control = std::ranges::find_if(collections, TakesPackets);
    const auto events = std::ranges::find_if(collections, SendsEvents);
    if (control == collections.end() || events == collections.end()) {
        qCWarning(win::lcPlatform, "cable mouse %04x:%04x not opened: no collection declares %s",
                  collections.front().vendor_id, collections.front().product_id,
                  control == collections.end() ? "feature reports" : "the event report");
        return 0;
    }
    hid::DeviceHandle controlHandle = hid::hid_open_path(control->path);
    // A handle of its own, so that the reader never holds up a feature report.
    hid::DeviceHandle eventHandle = hid::hid_open_path(events->path);
    if (!controlHandle || !eventHandle) {
        return 0;
    }

    // Locked only now, because Close_FeatureDevice above takes the same mutex itself.
    std::lock_guard lock(deviceMutex_);
    control_ = std::move(controlHandle);
    // The member copy lets Close_FeatureDevice interrupt the read, while the reader works on the
    // copy it was given.
    events_ = eventHandle;
    reader_ = std::jthread([this, handle = std::move(eventHandle)](std::stop_token stop) {
        ReadEvents(stop, handle);
    });
    return 1;
}

void HidDriver::Close_FeatureDevice() {
    std::lock_guard lock(deviceMutex_);
    if (reader_.joinable()) {
        // The order matters: the read has no time limit, so the flag alone would not wake it, and
        // without the flag the loop would read again after the interruption. The handles are
        // closed after the join, when the reader no longer uses them. A poster running on the
        // reader thread must not call this, as the thread would join itself.
        reader_.request_stop();
        hid::hid_interrupt_reads(events_);
        reader_.join();
    }
    hid::hid_close(events_);
    hid::hid_close(control_);
}

int HidDriver::SetFeature(const unsigned char* buffer, int length) {
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    return hid::hid_send_feature_report(control_, buffer, static_cast<std::size_t>(length)) > 0 ? 1
                                                                                                : 0;
}

bool HidDriver::FeatureDeviceOpen() const {
    return static_cast<bool>(control_);
}

int HidDriver::GetFeature(unsigned char* buffer, int length) {
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    // A negative error result becomes 0.
    return std::max(hid::hid_get_feature_report(control_, buffer, static_cast<std::size_t>(length)),
                    0);
}

void HidDriver::ReadEvents(const std::stop_token& stop, const hid::DeviceHandle& events) {
    std::array<unsigned char, kReadBufferSize> report{};
    while (!stop.stop_requested()) {
        // Waits for the mouse's next report; closing the device ends the wait.
        const int n = hid::hid_read_timeout(events, report.data(), report.size(), -1);
        if (n < 0) {
            return; // the mouse is gone; its removal comes from the plug monitor
        }
        // Also catches an empty read, which goes back to the stop check.
        if (static_cast<std::size_t>(n) < kEventReportSize || report[0] != kEventReportId) {
            continue;
        }
        // The bytes 3, 0x10, 0x02, 0x34, 0x12 give the word 0x0210 and the value 0x1234. The bytes
        // are unsigned, so the value runs from 0 to 65535 and is never negative.
        const std::uintptr_t word = (std::uintptr_t(report[2]) << 8) | report[1];
        const std::intptr_t value = (std::intptr_t(report[4]) << 8) | report[3];
        std::lock_guard lock(mutex_);
        if (post_) {
            post_(eventMessage_, word, value);
        }
    }
}

} // namespace velqor::driver
