#pragma once

// The performance sub-page of a model with work modes: on a 4K link each mode offers its own
// group of high-speed rates, each group keeping its own choice; an angle tune and four switches
// (no deep sleep, wake on movement, RF power, glass mode) travel with the mode in the lighting
// packet and are sent at once.

#include "settings/PerformancePage.h"

#include <array>

namespace velqor {

class WorkModePageUI : public PerformancePageUI {
public:
    // Which rates the active link carries.
    enum ConnectionType { NoLinkSeen = 0, NormalRates = 1, HighSpeedRates = 2 };
    static constexpr int kWorkModeCount = 5;

    explicit WorkModePageUI(const ModelDescriptor& model);

    void RefreshFromProfile() override;
    // Takes the rate family of the links and shows the group that fits it and the work mode.
    void ShowRateGroupForLink(const LinkState& links) override;
    // Shows the one rate group of the connection type and the mode (none before any link).
    void ShowRateGroup(std::int32_t workMode);
    // Shows or hides the work-mode row and the row of every rate.
    void ShowWorkModeControls(bool workModeShown, bool allRatesShown);

    int connectionType = NoLinkSeen;

protected:
    void FindControls() override;
    bool OnCheckClick(dui::CControlUI* sender) override;
    bool OnSliderValue(dui::CControlUI* sender, bool released) override;
    bool OnSelectChanged(dui::CControlUI* sender) override;
    void WriteDefaults(ProfileRecord& record) override;

private:
    // The high-speed rates of mode 0 .. 4, with the container they sit in.
    struct ModeRates {
        dui::CControlUI* container = nullptr;
        OptionGroup options;
    };
    // The record with the mode fields, under the page's lock; false without one.
    template <class F>
    bool WithModes(F&& f);
    void ShowModeLabel(std::int32_t workMode);

    dui::CControlUI* modeLabel_ = nullptr;
    OptionGroup modes_;
    dui::CCheckBoxUI* angleTuneEnable_ = nullptr;
    dui::CSliderUI* angleTune_ = nullptr;
    dui::CCheckBoxUI* noDeepSleep_ = nullptr;
    dui::CCheckBoxUI* moveWakeup_ = nullptr;
    dui::CCheckBoxUI* rfPower_ = nullptr;
    dui::CCheckBoxUI* glassMode_ = nullptr;
    std::array<ModeRates, kWorkModeCount> modeRates_{};
    dui::CControlUI* workModeRow_ = nullptr;
    dui::CControlUI* allRates_ = nullptr;
};

} // namespace velqor
