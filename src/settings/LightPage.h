#pragma once

// The lighting sub-page: the light mode, the brightness and breathing speed, and one colour
// (red, green and blue edits, a palette and thirteen presets, with a preview); and a restore of
// the model's lighting defaults. Only the sections the mode uses are shown. Choices and
// committed edits are sent at once, slider and palette moves after the page's debounce.

#include "settings/SubPageFrame.h"

#include <array>
#include <cstdint>

namespace velqor {

namespace dui {
class CColorPaletteUI;
class CComboUI;
class CEditUI;
class CSliderUI;
} // namespace dui

inline constexpr std::size_t kLightPresetCount = 13;

// The preset colours as opaque 0xAARRGGBB, preset button k for entry k - 1.
inline constexpr std::array<std::uint32_t, kLightPresetCount> kLightPresetColors{
    0xFFFF0000, 0xFFFF7F00, 0xFFFFFF00, 0xFF7FFF00, 0xFF00FF00, 0xFF00FF7F, 0xFF00FFFF,
    0xFF007FFF, 0xFF0000FF, 0xFF7F00FF, 0xFFFF00FF, 0xFFFF007F, 0xFFFFFFFF};

class LightPageUI : public SubPageUI {
public:
    explicit LightPageUI(const ModelDescriptor& model);

    void RefreshFromProfile() override;
    // Shows the brightness, speed and colour sections that the record's light mode uses.
    void ShowSectionsForMode();
    // The record's colour into the edits, the preview and the palette.
    void RefreshColorControls();
    // Writes the model's lighting defaults, shows and sends them.
    void RestoreDefaults() override;

    const std::array<std::uint32_t, kLightPresetCount> presetColors = kLightPresetColors;

protected:
    void FindControls() override;
    void OnNotify(dui::TNotifyUI& msg) override;

private:
    void OnClick(dui::CControlUI* sender);
    void OnModeSelected(dui::CControlUI* sender, int index);
    void OnSliderValue(dui::CControlUI* sender, bool released);
    // Enter or the focus leaving one of the colour edits: its component, clamped, is stored.
    void OnColorEditCommit(dui::CControlUI* sender);
    void OnPaletteChanged(dui::CControlUI* sender);
    // Stores an opaque ARGB colour (alpha dropped) and shows it.
    void StoreColor(std::uint32_t argb);

    dui::CComboUI* mode_ = nullptr;
    dui::CControlUI* brightnessSection_ = nullptr;
    dui::CControlUI* speedSection_ = nullptr;
    dui::CControlUI* colorSection_ = nullptr;
    dui::CSliderUI* brightness_ = nullptr;
    dui::CSliderUI* speed_ = nullptr;
    std::array<dui::CEditUI*, 3> edits_{}; // red, green, blue
    dui::CControlUI* preview_ = nullptr;
    dui::CColorPaletteUI* palette_ = nullptr;
    std::array<dui::CControlUI*, kLightPresetCount> presets_{};
    dui::CControlUI* restore_ = nullptr;
};

} // namespace velqor
