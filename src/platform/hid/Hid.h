#pragma once

// The hidapi operations the link code uses, over the installed Backend. Results as in hidapi:
// -1 for an error, 0 for no data, else the number of bytes; every call on a null handle is an
// error. Paths are in the Windows form of DevicePath.h.

#include "platform/hid/DeviceInfo.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>

namespace velqor::hid {

// A shared reference to an open device. Copies share the device; it is closed when the last
// holder lets go, so a holder's handle never dangles when another holder closes. One handle
// variable may be read and replaced from different threads.
class DeviceHandle {
public:
    struct Shared;

    DeviceHandle() = default;
    explicit DeviceHandle(std::shared_ptr<Shared> shared);
    DeviceHandle(const DeviceHandle& other);
    DeviceHandle(DeviceHandle&& other) noexcept;
    DeviceHandle& operator=(const DeviceHandle& other);
    DeviceHandle& operator=(DeviceHandle&& other) noexcept;
    ~DeviceHandle();

    std::shared_ptr<Shared> Lock() const;
    void reset() { Replace(nullptr); }
    explicit operator bool() const { return Lock() != nullptr; }

private:
    // Returns the previous reference; the caller lets go of it outside the lock.
    std::shared_ptr<Shared> Replace(std::shared_ptr<Shared> shared);

    mutable std::mutex mutex_;
    std::shared_ptr<Shared> shared_;
};

// Enumeration entry in hidapi's linked-list form; free the list with hid_free_enumeration.
struct hid_device_info : DeviceInfo {
    hid_device_info* next = nullptr;
};

int hid_init();
hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id);
void hid_free_enumeration(hid_device_info* devs);
DeviceHandle hid_open_path(std::string_view path);
int hid_set_nonblocking(const DeviceHandle& dev, int nonblock);
int hid_read(const DeviceHandle& dev, unsigned char* data, std::size_t length);
int hid_read_timeout(const DeviceHandle& dev, unsigned char* data, std::size_t length,
                     int milliseconds);
int hid_write(const DeviceHandle& dev, const unsigned char* data, std::size_t length);
int hid_send_feature_report(const DeviceHandle& dev, const unsigned char* data, std::size_t length);
int hid_get_feature_report(const DeviceHandle& dev, unsigned char* data, std::size_t length);
// Ends the reads waiting on dev now and keeps later ones from waiting, so that a thread that
// reads without a timeout can be stopped; every holder's reads are affected.
void hid_interrupt_reads(const DeviceHandle& dev);
// Lets go of this holder's reference and nulls the handle; other holders keep theirs.
void hid_close(DeviceHandle& dev);

} // namespace velqor::hid
