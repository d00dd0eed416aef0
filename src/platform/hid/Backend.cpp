/*
 * Keeps one process-wide backend behind a mutex and gives each Backend its own hub for device
 * changes. SetBackend and CurrentBackend copy or move the shared_ptr under the lock, so a caller
 * that fetched a backend keeps it alive while another thread installs a different one.
 */
#include "platform/hid/Backend.h"

#include <mutex>
#include <utility>

namespace velqor::hid {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
};

Installed& InstalledBackend() {
    static Installed installed;
    return installed;
}

} // namespace

const ReportLengths& Device::Collection() const {
    // Static because the caller gets a reference; devices that don't override this share the one
    // empty value.
    static const ReportLengths none;
    return none;
}

Backend::Backend()
    : changes_(std::make_shared<DeviceChangeHub>()) {}

Backend::~Backend() = default;

DeviceChangeSubscription Backend::SubscribeDeviceChanges(DeviceChangeCallback callback) {
    return changes_->Subscribe(std::move(callback));
}

void Backend::PublishDeviceChange(std::uint32_t event, const std::string& path) {
    changes_->Publish(event, path);
}

std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend) {
    Installed& installed = InstalledBackend();
    std::lock_guard lock(installed.mutex);
    // The old backend moves out to the caller, so its destructor cannot run while the mutex is
    // held.
    return std::exchange(installed.backend, std::move(backend));
}

std::shared_ptr<Backend> CurrentBackend() {
    Installed& installed = InstalledBackend();
    std::lock_guard lock(installed.mutex);
    return installed.backend;
}

DeviceChangeSubscription SubscribeDeviceChanges(DeviceChangeCallback callback) {
    // The subscription belongs to the backend current now; a later SetBackend does not carry it
    // over.
    const auto backend = CurrentBackend();
    return backend ? backend->SubscribeDeviceChanges(std::move(callback))
                   : DeviceChangeSubscription();
}

} // namespace velqor::hid
