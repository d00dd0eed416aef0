/*
 * Keeps the one platform pointer that links use by default, and falls back to a built-in platform
 * without devices while none is installed.
 */
#include "GattPlatform.h"

#include <atomic>

namespace velqor::ble {

namespace {

// A system without a Bluetooth adapter.
class AbsentGattPlatform final : public GattPlatform {
public:
    std::optional<std::vector<BluetoothDevice>> PresentDevices() override {
        // An empty list rather than an empty optional, because a missing adapter is not a failed
        // enumeration.
        return std::vector<BluetoothDevice>{};
    }
    std::optional<std::vector<std::string>> GattServiceInterfacePaths() override {
        return std::vector<std::string>{};
    }
    std::unique_ptr<GattServiceInterface> Open(const std::string&) override { return nullptr; }
    bool UnregisterValueChanged(GattEventHandle) override { return false; }
};

// Atomic, so one thread may install a platform while others look it up. The pointer does not keep
// the platform alive.
std::atomic<GattPlatform*> installedPlatform{nullptr};

} // namespace

GattPlatform& DefaultGattPlatform() {
    static AbsentGattPlatform absent;
    GattPlatform* platform = installedPlatform.load();
    return platform ? *platform : absent;
}

void SetDefaultGattPlatform(GattPlatform* platform) {
    installedPlatform.store(platform);
}

} // namespace velqor::ble
