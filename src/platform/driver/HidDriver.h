#pragma once

// The cable driver of a model: the entry points of its driver library, over the hid layer.
// One object per device page, addressed to the model's cable vendor and product ids.

#include "platform/hid/DeviceChanges.h"
#include "platform/hid/Hid.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace velqor::driver {

// Receives the messages the library posts to the window given to Open_DevMonitor; called on
// the notifier or the reader thread.
using MessagePoster =
    std::function<void(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

class HidDriver {
public:
    HidDriver() = default;
    // Closes the device and the monitor.
    ~HidDriver();
    HidDriver(const HidDriver&) = delete;
    HidDriver& operator=(const HidDriver&) = delete;

    // Names the mouse the other calls address; returns 1.
    int Set_VIDPID(std::uint16_t vendorId, std::uint16_t productId);

    // From now on posts plugMessage (wParam 1 plugged in, 0 unplugged, lParam 0) when the
    // mouse comes or goes, and eventMessage (wParam the event word: tag in the low byte, type
    // in the high byte; lParam the 16-bit value) for each event report of the open device.
    // Returns 1.
    int Open_DevMonitor(MessagePoster post, std::uint32_t eventMessage, std::uint32_t plugMessage);
    // No message is posted once it returns.
    void Close_DevMonitor();

    // Opens the mouse (again): 1 when it is present and open, else 0. A mouse none of whose
    // collections declares the feature reports, or the event report, is not opened.
    int Open_FeatureDevice();
    void Close_FeatureDevice();
    // False once Close_FeatureDevice ran (a removal), until the next open.
    bool FeatureDeviceOpen() const;

    // One feature report whose first byte is its report id: 1 when written, else 0.
    int SetFeature(const unsigned char* buffer, int length);
    // Reads the feature report named by buffer[0]: the bytes read, 0 on failure.
    int GetFeature(unsigned char* buffer, int length);

private:
    // The canonical path of a collection of the model's cable mouse; nothing for other paths.
    std::optional<std::string> CableCollectionKey(const std::string& path) const;
    std::vector<hid::DeviceInfo> CableCollections() const;
    void OnDeviceChange(std::uint32_t event, const std::string& path);
    void ReadEvents(const std::stop_token& stop, const hid::DeviceHandle& events);

    mutable std::mutex mutex_; // ids, poster, presence
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    MessagePoster post_;
    std::uint32_t eventMessage_ = 0;
    std::uint32_t plugMessage_ = 0;
    std::set<std::string> presentCollections_;
    hid::DeviceChangeSubscription subscription_;

    std::mutex deviceMutex_; // open and close
    hid::DeviceHandle control_;
    hid::DeviceHandle events_; // the reader's handle, for ending its wait
    std::jthread reader_;
};

} // namespace velqor::driver
