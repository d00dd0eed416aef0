#pragma once

// Device ids and GATT service interface paths in the form the link matches against:
//   hardware id  "BTHLE\Dev_aabbccddeeff"
//   path         "\\?\BTHLEDEVICE#{<service
//   uuid>}_Dev_VID&02045e_PID&0272_REV&0001_aabbccddeeff#..."
// The vendor part comes from the device's PnP id (vendor id source, vendor, product, version).

#include "GattTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqor::ble {

struct PnpId {
    std::uint8_t vendorIdSource = 0; // 1 Bluetooth SIG, 2 USB Implementer's Forum
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t productVersion = 0;
};

// Reads a BlueZ modalias: "usb:v045Ep0272d0001" (source 2) or "bluetooth:v...p...d..." (source 1).
std::optional<PnpId> ParseModalias(std::string_view modalias);

// Twelve lower-case hex digits from "AA:BB:CC:DD:EE:FF"; empty when malformed.
std::string CompactAddress(std::string_view address);

std::string BluetoothHardwareId(std::string_view address);

// "{0000fee0-0000-1000-8000-00805f9b34fb}" style text of a UUID.
std::string UuidText(const GattUuid& uuid);

// The path of one GATT service of a device; without a PnP id the vendor tokens are left out.
std::string GattServiceInterfacePath(std::string_view address, const std::optional<PnpId>& pnpId,
                                     const GattUuid& service);

struct GattServicePathParts {
    std::string address; // "AA:BB:CC:DD:EE:FF"
    GattUuid service;
};

std::optional<GattServicePathParts> ParseGattServiceInterfacePath(std::string_view path);

} // namespace velqor::ble
