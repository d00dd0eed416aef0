#pragma once

// The page's UI reactions to the link, called on the UI thread. Each does nothing by default.

#include "link/LinkState.h"

#include <cstdint>

namespace velqor {

class LinkObserver {
public:
    // The link's indicator ("ms_<n>_wired", "_wireless", "_wireless_4k", "_BLE").
    virtual void ShowLinkIndicator(LinkKind /*link*/, bool /*shown*/) {}
    virtual void ShowRateGroupForLink() {}
    virtual void ShowBatteryLevel(std::int32_t /*percent*/) {}
    // The charging view; its animation timer has been armed.
    virtual void ShowChargingView() {}
    virtual void HideChargingView() {}
    // The charging sweep starts again from 0 (cable arrival).
    virtual void ResetChargingSweep() {}
    // Model 11: the performance page's work-mode row and its row of every rate, as the link
    // that came up offers them.
    virtual void ShowWorkModeControls(bool /*workModeShown*/, bool /*allRatesShown*/) {}
    // Options selected without a notification after the mouse reported them.
    virtual void SelectDpiLevel(std::int32_t /*level*/) {}
    virtual void SelectVibrationMode(std::int32_t /*mode*/) {}
    // The lighting page shows the sections of the record's light mode.
    virtual void ShowLightSections() {}
    // Model 2: the group of newer vibration switches.
    virtual void ShowNewerVibrationGroup(bool /*shown*/) {}
    // The battery is low; the blink runs until it is not.
    virtual void StartLowBatteryBlink() {}
    // The OLED page's lowBatteryVibrationOff.
    virtual void SetLowBatteryVibrationOff(bool /*off*/) {}

protected:
    ~LinkObserver() = default;
};

} // namespace velqor
