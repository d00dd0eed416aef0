/*
 * Adds to the DPI page a mode per level that swaps one value row for separate X and Y rows.
 * Control lookup adds the extra option, sliders and edits to the tables the base class works with,
 * and ValueEntry decides which field of the record an axis refers to. The mode is kept in the
 * profile record: a click writes it there, the rows are shown again from it, and a DPI request is
 * posted last.
 */
#include "settings/XyDpiPage.h"

#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Slider.h"

#include <algorithm>

namespace velqor {

XyDpiPageUI::XyDpiPageUI(const ModelDescriptor& model)
    : DpiPageUI(model) {
    refreshSelectsWithNotice_ = false;
}

// The level indexes fixed-size arrays without a check, so it must lie in 0 .. kDpiLevelCount - 1.
// The X and Y entries are appended after whatever the base call put into values_.
void XyDpiPageUI::FindLevelControls(int level) {
    DpiPageUI::FindLevelControls(level);
    levels_[static_cast<std::size_t>(level)].selectors[1] =
        FindNamed<dui::COptionUI>(LevelName("btn_dpi_hor_%d", level));
    values_.push_back({FindNamed<dui::CSliderUI>(LevelName("slider_dpi_x_%d", level)),
                       FindNamed<dui::CEditUI>(LevelName("edit_dpi_x_value_%d", level)), level,
                       DpiAxis::X});
    values_.push_back({FindNamed<dui::CSliderUI>(LevelName("slider_dpi_y_%d", level)),
                       FindNamed<dui::CEditUI>(LevelName("edit_dpi_y_value_%d", level)), level,
                       DpiAxis::Y});
    xyRows_[static_cast<std::size_t>(level)] = {
        FindNamed<dui::CCheckBoxUI>(LevelName("check_dpi_xy_%d", level)),
        FindNamed(LevelName("hor_dpi_%d", level)), FindNamed(LevelName("ver_dpi_xy_%d", level))};
}

// A record without an XyProfile falls back to the base entry, even for X or Y. The pointer leads
// into the record itself, so it must not be kept beyond the access to that record.
std::int32_t* XyDpiPageUI::ValueEntry(ProfileRecord& record, int level, DpiAxis axis) {
    auto* xy = record.As<XyProfile>();
    if (!xy || axis == DpiAxis::Both)
        return DpiPageUI::ValueEntry(record, level, axis);
    const auto i = static_cast<std::size_t>(level);
    return axis == DpiAxis::X ? &xy->dpiX[i] : &xy->dpiY[i];
}

bool XyDpiPageUI::ReadXyModes(std::array<std::int32_t, kDpiLevelCount>& modes) {
    bool read = false;
    WithProfile([&](ProfileRecord& record) {
        // The modes are copied out, so callers set their controls after WithProfile has returned.
        // On false the caller's array is untouched.
        if (const auto* xy = record.As<XyProfile>()) {
            std::ranges::copy(xy->dpiXyMode, modes.begin());
            read = true;
        }
    });
    return read;
}

void XyDpiPageUI::RefreshFromProfile() {
    DpiPageUI::RefreshFromProfile();
    ShowXYControls();
}

void XyDpiPageUI::ShowLevel(int level) {
    DpiPageUI::ShowLevel(level);
    std::array<std::int32_t, kDpiLevelCount> modes{};
    dui::CCheckBoxUI* check = xyRows_[static_cast<std::size_t>(level)].check;
    // Without a record the box keeps its present state.
    if (check && ReadXyModes(modes))
        check->SetCheck(modes[static_cast<std::size_t>(level)] != 0);
}

void XyDpiPageUI::ShowXYControls() {
    std::array<std::int32_t, kDpiLevelCount> modes{};
    if (!ReadXyModes(modes))
        return;
    for (std::size_t i = 0; i < xyRows_.size(); ++i) {
        if (xyRows_[i].single)
            xyRows_[i].single->SetVisible(modes[i] == 0);
        if (xyRows_[i].pair)
            xyRows_[i].pair->SetVisible(modes[i] != 0);
    }
}

bool XyDpiPageUI::OnLevelCheckClick(int level, dui::CControlUI* sender) {
    // The base class gets the first chance; true means the click has been dealt with.
    if (DpiPageUI::OnLevelCheckClick(level, sender))
        return true;
    dui::CCheckBoxUI* check = xyRows_[static_cast<std::size_t>(level)].check;
    if (!check || sender != check)
        return false;
    // Any level may switch; its X and Y values stay as they are.
    const std::int32_t mode = check->GetCheck() ? 1 : 0;
    WithProfile([level, mode](ProfileRecord& record) {
        if (auto* xy = record.As<XyProfile>())
            xy->dpiXyMode[static_cast<std::size_t>(level)] = mode;
    });
    // The new mode must already be in the record, because ShowXYControls reads it back from there.
    ShowXYControls();
    PostRequest(REQ_DPI);
    return true;
}

} // namespace velqor
