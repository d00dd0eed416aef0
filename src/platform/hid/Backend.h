#pragma once

// What stands behind the hid functions: the program's hidraw backend, or an emulator in tests.

#include "platform/hid/DeviceChanges.h"
#include "platform/hid/DeviceInfo.h"
#include "platform/hid/ReportLengths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velqor::hid {

// One open device. Results follow hidapi: bytes transferred, 0 for no data, -1 for an error.
// Calls may come from several threads at once; each implementation serialises what it must.
class Device {
public:
    virtual ~Device() = default;

    // timeoutMs: 0 returns at once, -1 waits until a report comes or the device fails.
    virtual int Read(std::span<unsigned char> buffer, int timeoutMs) = 0;
    // Ends the reads waiting now, which return what they have (0 for none); later reads no longer
    // wait.
    virtual void InterruptReads() = 0;
    virtual int Write(std::span<const unsigned char> data) = 0;
    virtual int SendFeatureReport(std::span<const unsigned char> data) = 0;
    // buffer[0] holds the report id on entry.
    virtual int GetFeatureReport(std::span<unsigned char> buffer) = 0;
    // The reports of the collection the device was opened for; the hid functions pad output
    // and feature reports to these lengths.
    virtual const ReportLengths& Collection() const;
};

class Backend {
public:
    Backend();
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // 0 on success, -1 on failure.
    virtual int Init() = 0;
    // Collections whose ids match; an id of 0 matches any.
    virtual std::vector<DeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Null when the path names no present device or the device cannot be opened.
    virtual std::unique_ptr<Device> Open(std::string_view path) = 0;

    DeviceChangeSubscription SubscribeDeviceChanges(DeviceChangeCallback callback);

protected:
    void PublishDeviceChange(std::uint32_t event, const std::string& path);

private:
    std::shared_ptr<DeviceChangeHub> changes_;
};

// Installs the backend that the hid functions use from now on and returns the previous one.
// Without a backend, hid_init fails, enumerations are empty and nothing opens.
std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> CurrentBackend();

// Subscribes to the device changes of the current backend; an empty subscription without one.
DeviceChangeSubscription SubscribeDeviceChanges(DeviceChangeCallback callback);

} // namespace velqor::hid
