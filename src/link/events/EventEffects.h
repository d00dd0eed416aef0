#pragma once

// What a device event does to the current record and the page's state. Pure: the caller holds
// the model's lock, saves when asked, and carries out the outcome's UI steps and link changes.

#include "link/LinkState.h"
#include "link/events/DeviceEvent.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velqor {

inline constexpr std::int32_t kLowBatteryPercent = 20;

// Battery and acknowledgement state that the events keep.
struct BatteryState {
    std::int32_t batteryLevel = 0;        // last percentage
    bool lowBattery = false;              // the last report was 20 % or less
    bool blinkShown = false;              // low-battery blink phase
    bool writeAck = false;                // the mouse accepted the last write
    bool lowBatteryOverride = false;      // vibration switched off for a low battery
    std::uint8_t batteryStatusNibble = 0; // model 2: bits 4..7 of the last status byte

    bool operator==(const BatteryState&) const = default;
};

// The apply flags the first battery report of models 2 and 11 sets.
struct ApplyFlags {
    bool fullWrite = false;
    bool appliedOnce = false;

    bool operator==(const ApplyFlags&) const = default;
};

// One step of the battery view, in the order given.
struct BatteryViewStep {
    enum Kind : std::uint8_t { HideCharging, ShowCharging, ShowLevel } kind;
    std::int32_t percent = 0; // ShowLevel

    bool operator==(const BatteryViewStep&) const = default;
};

struct EventOutcome {
    bool save = false;                            // lastWritten := current record, then "pro.data"
    std::optional<std::int32_t> dpiLevelSelected; // the DPI page's level option, silently
    std::optional<std::intptr_t> dpiOsd;          // lParam of WM_SHOW_DPI_OSD
    std::optional<std::int32_t> vibrationModeSelected; // the OLED page's mode option, silently
    bool lightSectionsChanged = false;
    bool postApply = false;
    bool postOptionPair = false;
    std::optional<bool> newerVibrationGroupShown; // model 2
    std::optional<bool> lowBatteryVibrationOff;   // the OLED page's copy
    bool lowBattery = false;                      // the battery is low: the page blinks
    std::vector<BatteryViewStep> batteryView;
    // The 2.4 GHz link was dropped directly because the cable is up: hide its indicator and
    // choose the rate group, without a state-change message.
    bool receiverDroppedForCable = false;
    // Link setter calls to make, each with its value.
    std::optional<std::int32_t> setReceiverLink;
    std::optional<std::int32_t> set4kLink;
    std::optional<std::int32_t> set4kHandshakeLink;

    bool operator==(const EventOutcome&) const = default;
};

// Applies `event` for the model; an event with another model's tag changes nothing.
EventOutcome ApplyDeviceEvent(const ModelDescriptor& model, EventCarrier carrier,
                              const DeviceEvent& event, ProfileRecord& record, LinkState& links,
                              BatteryState& battery, ApplyFlags& apply);

} // namespace velqor
