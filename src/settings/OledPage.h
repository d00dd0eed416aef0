#pragma once

// The OLED sub-page of the models with a screen: the 126 × 80 picture drawn box by box on a
// grid built from code, cleared, imported from an image file and sent with the next whole
// write; and the mouse's vibration (mode, three strengths, four feature switches) with a
// host-side countdown whose end the device page tells the mouse.

#include "settings/SubPageFrame.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velqor {

namespace dui {
class CCheckBoxUI;
class CContainerUI;
class COptionUI;
class CSliderUI;
} // namespace dui

class OledPageUI : public SubPageUI {
public:
    explicit OledPageUI(const ModelDescriptor& model);

    // Shows the picture, the vibration and the countdown of the current profile; a countdown
    // that is on starts again from its full length.
    void RefreshFromProfile() override;
    // Writes the vibration and countdown defaults, shows them and sends the whole profile.
    void RestoreDefaults() override;
    // One second of the countdown: shows the time left, or ends the countdown at 0.
    void OnCountdownTick();

    // From the device page, after the mouse reported it: the mode's option, silently.
    void SelectVibrationMode(std::int32_t mode);
    // From the device page, after a battery report: the group of feature switches.
    void ShowFeatureGroup(bool shown);
    // While 1, choosing a vibration mode asks first (the battery is low).
    int lowBatteryVibrationOff = 0;
    // Seconds left of the countdown.
    int countdownSeconds = 60;

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible) override;

protected:
    void FindControls() override;
    void OnNotify(dui::TNotifyUI& msg) override;

private:
    // One strength's controls: slider with its value text, bar, and model 11's extra pair
    // for strength 1, whose text comes from the strength table.
    struct StrengthControls {
        dui::CSliderUI* slider = nullptr;
        dui::CSliderUI* bar = nullptr;
        dui::CSliderUI* tableSlider = nullptr;
        dui::CSliderUI* tableBar = nullptr;
    };

    // The 10080 pixel boxes are made when the page is first shown, not at start-up.
    void CreatePixelGridOnFirstShow();
    void CreatePixelGrid();
    void ShowPixels();
    void ClearPicture();
    void ApplyPicture();
    void ImportImage();
    void OnClick(dui::CControlUI* sender);
    void OnCheckClick(dui::CControlUI* sender);
    void OnPixelClick(dui::CControlUI* sender);
    void OnModeSelected(dui::CControlUI* sender);
    // "valuechanged" (released) or "movevaluechanged" of a slider.
    void OnSliderValue(dui::CControlUI* sender, bool released);
    // A new countdown length from the minutes slider.
    void SetCountdownMinutes(int minutes);
    // A new strength k (0 .. 2) from one of its controls; all of them show it.
    void SetStrength(std::size_t k, int value);
    void ShowStrength(std::size_t k, std::int32_t value);
    void SwitchCountdown(bool on);
    // The time left shown and the one-second timer running, or neither.
    void ShowCountdownRunning(bool on);
    void SetFeatureFlag(std::size_t flag, bool on);
    void ShowVibrationMode();
    void RestartCountdownTimer() const;
    void KillCountdownTimer() const;

    std::array<dui::CContainerUI*, 10> rows_{};
    std::vector<dui::CContainerUI*> columns_;
    std::vector<dui::CCheckBoxUI*> pixels_;
    dui::CControlUI* applyButton_ = nullptr;
    dui::CControlUI* clearButton_ = nullptr;
    dui::CControlUI* loadButton_ = nullptr;

    std::array<dui::COptionUI*, 4> modes_{};
    std::array<StrengthControls, 3> strengths_{};
    dui::CCheckBoxUI* countdownCheck_ = nullptr;
    dui::CControlUI* countdownShown_ = nullptr;
    dui::CSliderUI* minutesSlider_ = nullptr;
    dui::CControlUI* countdownLabel_ = nullptr;
    dui::CControlUI* featureGroup_ = nullptr;
    std::array<dui::CCheckBoxUI*, 4> features_{};
    dui::CControlUI* restoreButton_ = nullptr;
};

} // namespace velqor
