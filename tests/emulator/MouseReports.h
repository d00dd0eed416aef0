#pragma once

// What an emulated mouse reports on its own, on every link: its battery every two seconds
// (charging on the cable), as the mice do, and events as [tag, type, value low, value high].

#include "link/events/DeviceEvent.h"
#include "model/ModelTable.h"

#include <array>
#include <cstdint>

namespace velqor::emulator {

inline constexpr std::int64_t kBatteryReportPeriodMs = 2000;
inline constexpr std::uint8_t kReportedBatteryPercent = 80;

// Battery status of the reports.
inline constexpr std::uint8_t kOnBattery = 1;
inline constexpr std::uint8_t kCharging = 3;

inline std::array<std::uint8_t, 4> EventBytes(const ModelDescriptor& model, std::uint8_t type,
                                              std::uint16_t value) {
    return {model.tag, type, static_cast<std::uint8_t>(value & 0xFF),
            static_cast<std::uint8_t>(value >> 8)};
}

// The value of a battery report: status in the low byte, percentage in the high byte.
inline std::uint16_t BatteryReportValue(bool charging,
                                        std::uint8_t percent = kReportedBatteryPercent) {
    return static_cast<std::uint16_t>((charging ? kCharging : kOnBattery) | percent << 8);
}

} // namespace velqor::emulator
