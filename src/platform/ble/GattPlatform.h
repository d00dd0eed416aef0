#pragma once

// The seam between the Bluetooth LE link and the system's Bluetooth stack. Every call is
// synchronous and bounded in time; none keeps the caller waiting for a device that is absent.

#include "GattTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqor::ble {

// One opened GATT service interface. Closing it (destruction) leaves registrations in place.
class GattServiceInterface {
public:
    virtual ~GattServiceInterface() = default;

    // Empty optional: the listing failed.
    virtual std::optional<std::vector<GattService>> Services() = 0;
    virtual std::optional<std::vector<GattCharacteristic>>
    Characteristics(const GattService& service) = 0;
    virtual std::optional<std::vector<GattDescriptor>>
    Descriptors(const GattCharacteristic& characteristic) = 0;

    // Writes the client configuration "notifications on" to the descriptor.
    virtual bool SubscribeToNotifications(const GattDescriptor& descriptor) = 0;
    // An ordinary write request with the value bytes.
    virtual bool WriteValue(const GattCharacteristic& characteristic,
                            std::span<const std::uint8_t> value) = 0;
    // Calls the callback for every value-changed notification of the characteristic until the
    // registration is undone through GattPlatform::UnregisterValueChanged. Null on failure.
    virtual GattEventHandle RegisterValueChanged(const GattCharacteristic& characteristic,
                                                 GattValueCallback callback) = 0;
};

class GattPlatform {
public:
    virtual ~GattPlatform() = default;

    // The present Bluetooth devices, connected or not. Empty without an adapter; empty optional
    // when the enumeration itself failed.
    virtual std::optional<std::vector<BluetoothDevice>> PresentDevices() = 0;
    // Paths of the present GATT service interfaces, one per service of each connected device.
    virtual std::optional<std::vector<std::string>> GattServiceInterfacePaths() = 0;
    // Null when the path cannot be opened.
    virtual std::unique_ptr<GattServiceInterface> Open(const std::string& path) = 0;
    // True when the registration existed; no callback of it runs once this returns.
    virtual bool UnregisterValueChanged(GattEventHandle handle) = 0;
};

// The platform the program's links use unless given another: the one installed with
// SetDefaultGattPlatform, else one that has no adapter.
GattPlatform& DefaultGattPlatform();
// Installs (or, with null, removes) the program's platform; the caller keeps ownership.
void SetDefaultGattPlatform(GattPlatform* platform);

} // namespace velqor::ble
