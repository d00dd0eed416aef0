#pragma once

// Mouse-to-host events as each link carries them.

#include <cstdint>
#include <optional>
#include <span>

namespace velqor {

enum DeviceEventType : std::uint8_t {
    EVT_DPI_LEVEL = 0x10,
    EVT_VIBRATION_MODE = 0x11,
    EVT_POLLING_RATE = 0x20,
    EVT_BATTERY_1_TO_5 = 0x40, // EVT_BATTERY is the model's batteryEventType
    EVT_BATTERY_6_TO_11 = 0x41,
    EVT_WRITE_ACK = 0x50,
    EVT_STATUS_60 = 0x60,
    EVT_LIGHT_MODE = 0x70,
    EVT_STATUS_80 = 0x80,
};

// The link an event came over; the decoders differ by it.
enum class EventCarrier : std::uint8_t {
    Cable,       // driver events, on the UI thread
    Receiver,    // 2.4 GHz receiver
    Receiver4k,  // 4K receiver
    Handshake4k, // 4K-handshake receiver
    Ble,         // GATT notifications
};

struct DeviceEvent {
    std::uint8_t tag = 0;
    std::uint8_t type = 0;
    // Little-endian value; from the 4K-handshake receiver byte 3 alone (battery: bytes 3 and 4).
    std::uint16_t value = 0;

    bool operator==(const DeviceEvent&) const = default;
};

inline constexpr std::uint32_t DRIVER_DEVICE_ARRIVED = 0x7F000001;
inline constexpr std::uint32_t DRIVER_DEVICE_REMOVED = 0x7F000002;

// The 32-bit code of a driver message: the event word in the high half, the value in the low.
std::uint32_t DriverEventCode(std::uintptr_t wParam, std::intptr_t lParam);
// An event of a driver code whose word lies in 0x1000 .. 0x9000; none for plug and other codes.
std::optional<DeviceEvent> EventFromDriverCode(std::uint32_t code);
// A receiver input report: [0] report id 3, [1] tag, [2] type, [3] value low, [4] value high.
std::optional<DeviceEvent> EventFromReceiverReport(std::span<const std::uint8_t> report);
// The same report read by the 4K-handshake decoder.
std::optional<DeviceEvent> EventFromHandshakeReport(std::span<const std::uint8_t> report,
                                                    std::uint8_t batteryEventType);
// A GATT notification: [0] tag, [1] type, [2] value low, [3] value high; shorter ones are none.
std::optional<DeviceEvent> EventFromGattNotification(std::span<const std::uint8_t> data);

} // namespace velqor
