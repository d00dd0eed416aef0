/*
 * Brings the differing layouts of the links to one DeviceEvent, so that later code need not know
 * the bytes. The functions keep no state and answer input they reject with nullopt. Tags are not
 * compared with a model here.
 */
#include "link/events/DeviceEvent.h"

namespace velqor {

namespace {

constexpr std::uint8_t kEventReportId = 3;
constexpr std::size_t kEventReportSize = 5;

} // namespace

std::uint32_t DriverEventCode(std::uintptr_t wParam, std::intptr_t lParam) {
    // The mask keeps the upper bits of a negative lParam out of the event word.
    return (static_cast<std::uint32_t>(wParam & 0xFFFF) << 16) |
           static_cast<std::uint32_t>(lParam & 0xFFFF);
}

std::optional<DeviceEvent> EventFromDriverCode(std::uint32_t code) {
    const std::uint32_t word = code >> 16;
    // The arrival word 0x7F00 lies inside the range and needs its own test; the removal code
    // shares that word.
    if (word < 0x1000 || word > 0x9000 || word == (DRIVER_DEVICE_ARRIVED >> 16)) {
        return std::nullopt;
    }
    // Code 0x40015A00 gives tag 1, type 0x40 and value 0x5A00.
    return DeviceEvent{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8),
                       static_cast<std::uint16_t>(code & 0xFFFF)};
}

std::optional<DeviceEvent> EventFromReceiverReport(std::span<const std::uint8_t> report) {
    if (report.size() < kEventReportSize || report[0] != kEventReportId) {
        return std::nullopt;
    }
    return DeviceEvent{report[1], report[2],
                       static_cast<std::uint16_t>(report[3] | (report[4] << 8))};
}

std::optional<DeviceEvent> EventFromHandshakeReport(std::span<const std::uint8_t> report,
                                                    std::uint8_t batteryEventType) {
    if (report.size() < kEventReportSize || report[0] != kEventReportId) {
        return std::nullopt;
    }
    const bool battery = report[2] == batteryEventType;
    // Bytes 5 and 2 give 0x0205 for a battery event, but 5 for others.
    return DeviceEvent{report[1], report[2],
                       static_cast<std::uint16_t>(report[3] | (battery ? report[4] << 8 : 0))};
}

std::optional<DeviceEvent> EventFromGattNotification(std::span<const std::uint8_t> data) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    return DeviceEvent{data[0], data[1], static_cast<std::uint16_t>(data[2] | (data[3] << 8))};
}

} // namespace velqor
