/*
 * Sets the HID and Bluetooth LE backends as the defaults while an object lives, and clears both in
 * its destructor.
 */
#include "app/shell/DeviceBackends.h"

#include "platform/ble/QtGattPlatform.h"
#include "platform/hid/HidrawBackend.h"

namespace velqor {

DeviceBackends SystemDeviceBackends() {
    return {hid::CreateHidrawBackend(), std::make_unique<ble::QtGattPlatform>()};
}

InstalledDeviceBackends::InstalledDeviceBackends(DeviceBackends backends)
    : backends_(std::move(backends)) {
    hid::SetBackend(backends_.hid);
    ble::SetDefaultGattPlatform(backends_.gatt.get());
}

InstalledDeviceBackends::~InstalledDeviceBackends() {
    // Cleared in the body, while backends_ still keeps the objects alive.
    ble::SetDefaultGattPlatform(nullptr);
    hid::SetBackend(nullptr);
}

} // namespace velqor
