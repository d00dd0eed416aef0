#pragma once

// Plain descriptions of Bluetooth devices and GATT attributes, shared by every GattPlatform.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace velqor::ble {

// A GATT UUID as the platform reports it: the 16-bit form or the long form.
struct GattUuid {
    bool isShort = true;
    std::uint16_t shortUuid = 0;
    // Long form in text order: 0000FEE3-0000-1000-8000-00805F9B34FB is 00 00 FE E3 00 00 10 00 ...
    std::array<std::uint8_t, 16> longUuid{};

    static GattUuid Short(std::uint16_t value) { return GattUuid{true, value, {}}; }
    static GattUuid Long(const std::array<std::uint8_t, 16>& bytes) {
        return GattUuid{false, 0, bytes};
    }
    // The long form of a 16-bit UUID built on the Bluetooth base UUID.
    static GattUuid OnBase(std::uint16_t value) {
        return Long({0x00, 0x00, static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value & 0xFF), 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                     0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB});
    }
};

// The first 32 bits of the UUID value: the 16-bit value itself, or the long form's leading field.
constexpr std::uint32_t UuidHead32(const GattUuid& uuid) {
    if (uuid.isShort)
        return uuid.shortUuid;
    return static_cast<std::uint32_t>(uuid.longUuid[0]) << 24 |
           static_cast<std::uint32_t>(uuid.longUuid[1]) << 16 |
           static_cast<std::uint32_t>(uuid.longUuid[2]) << 8 | uuid.longUuid[3];
}

// True when the UUID's first 32 bits equal the 16-bit id: the short form and the base-UUID form.
constexpr bool UuidMatches(const GattUuid& uuid, std::uint16_t id) {
    return UuidHead32(uuid) == id;
}

inline constexpr std::uint16_t kClientCharacteristicConfigurationUuid = 0x2902;

// One entry of the present Bluetooth devices. A property that could not be read is empty.
struct BluetoothDevice {
    std::optional<std::string> friendlyName;
    std::optional<std::string> hardwareId; // "BTHLE\Dev_<address>"
    bool disconnected = false;
};

struct GattService {
    std::uint16_t attributeHandle = 0;
    GattUuid uuid;
};

struct GattCharacteristic {
    std::uint16_t serviceHandle = 0;
    std::uint16_t attributeHandle = 0;
    GattUuid uuid;
    bool isReadable = false;
    bool isWritable = false;
    bool isWritableWithoutResponse = false;
    bool isNotifiable = false;
    bool isIndicatable = false;
};

struct GattDescriptor {
    std::uint16_t serviceHandle = 0;
    std::uint16_t characteristicHandle = 0;
    std::uint16_t attributeHandle = 0;
    GattUuid uuid;
};

// Registration of a value-changed callback; the default value is no registration.
struct GattEventHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const GattEventHandle&) const = default;
};

// Receives the bytes of each value-changed notification, on a thread of the platform.
using GattValueCallback = std::function<void(std::span<const std::uint8_t> value)>;

} // namespace velqor::ble
