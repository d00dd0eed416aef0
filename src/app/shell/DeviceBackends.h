#pragma once

// What the hub talks to its mice through: the HID backend and the Bluetooth LE platform.

#include "platform/ble/GattPlatform.h"
#include "platform/hid/Backend.h"

#include <functional>
#include <memory>

namespace velqor {

struct DeviceBackends {
    std::shared_ptr<hid::Backend> hid;
    std::shared_ptr<ble::GattPlatform> gatt; // null: no Bluetooth adapter
};

// Made once the application object exists.
using DeviceBackendFactory = std::function<DeviceBackends()>;

// The machine's own: hidraw devices and the system's Bluetooth.
DeviceBackends SystemDeviceBackends();

// Installs the backends for the life of the object.
class InstalledDeviceBackends {
public:
    explicit InstalledDeviceBackends(DeviceBackends backends);
    ~InstalledDeviceBackends();
    InstalledDeviceBackends(const InstalledDeviceBackends&) = delete;
    InstalledDeviceBackends& operator=(const InstalledDeviceBackends&) = delete;

private:
    DeviceBackends backends_;
};

} // namespace velqor
