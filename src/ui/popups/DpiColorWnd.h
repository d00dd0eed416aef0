#pragma once

// The modal colour picker: a palette, 16 preset colours and red, green and blue edits.
// The caller sets colour and position, runs it modally and reads colour on a result of 1.

#include "ui/popups/PopupWindow.h"

#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>

namespace velqor {

namespace dui {
class CColorPaletteUI;
}

class CDpiColorWnd : public PopupWindow {
public:
    CDpiColorWnd();

    // Red, green and blue of a COLORREF (0x00BBGGRR) into the edits, and the swatch.
    void RefreshColor(std::uint32_t colorRef);
    void OnColorTextChanged(dui::TNotifyUI& msg);

    std::uint32_t colour = 0xFF000000; // ARGB
    QPoint position;
    static const std::array<std::uint32_t, 16> presetColours;

protected:
    void InitWindow() override;
    void OnClick(dui::TNotifyUI& msg) override;
    void Notify(dui::TNotifyUI& msg) override;

private:
    void Choose(std::uint32_t argb);

    dui::CColorPaletteUI* palette_ = nullptr;
    dui::CControlUI* swatch_ = nullptr;
    std::array<dui::CControlUI*, 3> edits_{};
};

std::uint32_t ArgbToColorRef(std::uint32_t argb);
std::uint32_t ColorRefToArgb(std::uint32_t colorRef);

// Runs the picker owned by the window, under a control of it (window coordinates), leftShift
// pixels further left, starting at argb; the chosen colour when it is confirmed.
std::optional<std::uint32_t> PickColourUnder(dui::HWND owner, const QRect& control, int leftShift,
                                             std::uint32_t argb);

} // namespace velqor
