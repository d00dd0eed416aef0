#pragma once

// What the link last showed on a device page, kept so that a page whose controls are built
// later shows the same. Values the current profile holds (DPI level, vibration mode, light
// mode) are not kept: the page shows them from the profile.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace velqor {

struct LinkView {
    // Cable, 2.4 GHz, 4K (with the 4K handshake), Bluetooth LE; unset: as the skin has it.
    std::array<std::optional<bool>, 4> indicators{};
    std::optional<std::int32_t> batteryPercent;
    std::optional<bool> chargingShown;
    bool rateGroupShown = false;
    std::optional<std::pair<bool, bool>> workModeControls; // work-mode row, row of every rate
    std::optional<bool> newerVibrationGroup;
    std::optional<bool> lowBatteryVibrationOff;
};

} // namespace velqor
