/*
 * Carries out the hid calls on whichever backend is installed. A call on a device first takes its
 * own reference with DeviceHandle::Lock and then works without the handle's mutex, so a waiting
 * read does not keep another thread from closing or replacing the handle. The device is destroyed
 * when the last handle or running call lets go. Calls on one device are not serialised here; that
 * is left to the Device.
 */
#include "platform/hid/Hid.h"

#include "platform/hid/Backend.h"

#include <atomic>
#include <limits>
#include <utility>

namespace velqor::hid {

struct DeviceHandle::Shared {
    explicit Shared(std::unique_ptr<Device> opened)
        : device(std::move(opened)) {}

    std::unique_ptr<Device> device;
    // Shared by all copies of a handle, and atomic because one thread may set it while another
    // starts a read.
    std::atomic<bool> nonblocking{false};
};

DeviceHandle::DeviceHandle(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)) {}

DeviceHandle::DeviceHandle(const DeviceHandle& other)
    : shared_(other.Lock()) {}

DeviceHandle::DeviceHandle(DeviceHandle&& other) noexcept
    : shared_(other.Replace(nullptr)) {}

DeviceHandle& DeviceHandle::operator=(const DeviceHandle& other) {
    // Lock has released the other mutex before Replace takes this one. Two threads assigning a to
    // b and b to a therefore cannot deadlock, and self-assignment needs no check.
    Replace(other.Lock());
    return *this;
}

DeviceHandle& DeviceHandle::operator=(DeviceHandle&& other) noexcept {
    // Without this check a self-move would leave the handle null for a moment, which another
    // thread could see.
    if (this != &other) {
        Replace(other.Replace(nullptr));
    }
    return *this;
}

std::shared_ptr<DeviceHandle::Shared> DeviceHandle::Lock() const {
    std::lock_guard lock(mutex_);
    return shared_;
}

std::shared_ptr<DeviceHandle::Shared> DeviceHandle::Replace(std::shared_ptr<Shared> shared) {
    std::lock_guard lock(mutex_);
    return std::exchange(shared_, std::move(shared));
}

DeviceHandle::~DeviceHandle() = default;

namespace {

// hidapi reports lengths as int; empty and longer buffers are refused.
bool ValidBuffer(const unsigned char* data, std::size_t length) {
    return data != nullptr && length > 0 &&
           length <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

} // namespace

int hid_init() {
    const auto backend = CurrentBackend();
    return backend ? backend->Init() : -1;
}

hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    const auto backend = CurrentBackend();
    if (!backend) {
        return nullptr;
    }
    hid_device_info* head = nullptr;
    // tail points at the pointer to fill next, at first head itself. This keeps the backend's
    // order and leaves head null for an empty result.
    hid_device_info** tail = &head;
    for (DeviceInfo& info : backend->Enumerate(vendor_id, product_id)) {
        auto* node = new hid_device_info;
        // Only the DeviceInfo part is moved in; next stays null until another node follows.
        static_cast<DeviceInfo&>(*node) = std::move(info);
        *tail = node;
        tail = &node->next;
    }
    return head;
}

void hid_free_enumeration(hid_device_info* devs) {
    while (devs != nullptr) {
        // exchange reads the next pointer before the node is deleted. A null list is fine.
        delete std::exchange(devs, devs->next);
    }
}

DeviceHandle hid_open_path(std::string_view path) {
    const auto backend = CurrentBackend();
    if (!backend || path.empty()) {
        return {};
    }
    auto device = backend->Open(path);
    if (!device) {
        return {};
    }
    return DeviceHandle(std::make_shared<DeviceHandle::Shared>(std::move(device)));
}

int hid_set_nonblocking(const DeviceHandle& dev, int nonblock) {
    const auto shared = dev.Lock();
    if (!shared) {
        return -1;
    }
    // Applies to all copies of the handle, but only to later hid_read calls; a read already
    // waiting keeps its timeout, and hid_read_timeout ignores the flag.
    shared->nonblocking = nonblock != 0;
    return 0;
}

int hid_read(const DeviceHandle& dev, unsigned char* data, std::size_t length) {
    const auto shared = dev.Lock();
    if (!shared || !ValidBuffer(data, length)) {
        return -1;
    }
    return shared->device->Read({data, length}, shared->nonblocking ? 0 : -1);
}

int hid_read_timeout(const DeviceHandle& dev, unsigned char* data, std::size_t length,
                     int milliseconds) {
    const auto shared = dev.Lock();
    if (!shared || !ValidBuffer(data, length)) {
        return -1;
    }
    // Device::Read defines only -1 as waiting without limit, so -500, for example, is passed as
    // -1.
    return shared->device->Read({data, length}, milliseconds < 0 ? -1 : milliseconds);
}

void hid_interrupt_reads(const DeviceHandle& dev) {
    // The reference held here keeps the device alive during the call; a null handle is ignored.
    if (const auto shared = dev.Lock()) {
        shared->device->InterruptReads();
    }
}

// Windows sends a report at the length its collection declares for the report id; hidraw sends
// what it is given, so the padding is done here.
int hid_write(const DeviceHandle& dev, const unsigned char* data, std::size_t length) {
    const auto shared = dev.Lock();
    if (!shared || !ValidBuffer(data, length)) {
        return -1;
    }
    // The result is the device's count for the padded report, so it may be larger than length.
    const auto report = shared->device->Collection().Padded(ReportType::Output, {data, length});
    return shared->device->Write(report);
}

int hid_send_feature_report(const DeviceHandle& dev, const unsigned char* data,
                            std::size_t length) {
    const auto shared = dev.Lock();
    if (!shared || !ValidBuffer(data, length)) {
        return -1;
    }
    // Feature reports have their own declared lengths, hence the separate report type.
    const auto report = shared->device->Collection().Padded(ReportType::Feature, {data, length});
    return shared->device->SendFeatureReport(report);
}

int hid_get_feature_report(const DeviceHandle& dev, unsigned char* data, std::size_t length) {
    const auto shared = dev.Lock();
    if (!shared || !ValidBuffer(data, length)) {
        return -1;
    }
    // Nothing is padded here: the device fills the caller's buffer directly, and data[0] must
    // already hold the report id.
    return shared->device->GetFeatureReport({data, length});
}

void hid_close(DeviceHandle& dev) {
    // A read still running on another thread holds its own reference, so closing neither ends it
    // nor destroys the device under it. Call hid_interrupt_reads first when such a read has to
    // stop.
    dev.reset();
}

} // namespace velqor::hid
