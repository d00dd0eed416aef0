#include "platform/hid/Backend.h"

#include <atomic>
#include <utility>

namespace velqor::hid {
namespace {

std::atomic<std::shared_ptr<Backend>>& InstalledBackend() {
    static std::atomic<std::shared_ptr<Backend>> backend;
    return backend;
}

} // namespace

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
    return InstalledBackend().exchange(std::move(backend));
}

std::shared_ptr<Backend> CurrentBackend() {
    return InstalledBackend().load();
}

DeviceChangeSubscription SubscribeDeviceChanges(DeviceChangeCallback callback) {
    const auto backend = CurrentBackend();
    return backend ? backend->SubscribeDeviceChanges(std::move(callback))
                   : DeviceChangeSubscription();
}

} // namespace velqor::hid
