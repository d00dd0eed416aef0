#include "settings/XyDpiPage.h"

#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Slider.h"

namespace velqor {

XyDpiPageUI::XyDpiPageUI(const ModelDescriptor& model)
    : DpiPageUI(model) {
    refreshSelectsWithNotice_ = false;
}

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

std::int32_t* XyDpiPageUI::ValueEntry(int level, DpiAxis axis) {
    auto* xy = profile ? profile->As<XyProfile>() : nullptr;
    if (!xy || axis == DpiAxis::Both)
        return DpiPageUI::ValueEntry(level, axis);
    const auto i = static_cast<std::size_t>(level);
    return axis == DpiAxis::X ? &xy->dpiX[i] : &xy->dpiY[i];
}

std::int32_t* XyDpiPageUI::XyMode(int level) {
    auto* xy = profile ? profile->As<XyProfile>() : nullptr;
    return xy ? &xy->dpiXyMode[static_cast<std::size_t>(level)] : nullptr;
}

void XyDpiPageUI::RefreshFromProfile() {
    DpiPageUI::RefreshFromProfile();
    ShowXYControls();
}

void XyDpiPageUI::ShowLevel(const DpiFields& fields, int level) {
    DpiPageUI::ShowLevel(fields, level);
    const std::int32_t* mode = XyMode(level);
    if (dui::CCheckBoxUI* check = xyRows_[static_cast<std::size_t>(level)].check; check && mode)
        check->SetCheck(*mode != 0);
}

void XyDpiPageUI::ShowXYControls() {
    for (int level = 0; level < static_cast<int>(kDpiLevelCount); ++level) {
        const std::int32_t* mode = XyMode(level);
        if (!mode)
            return;
        const XyRow& row = xyRows_[static_cast<std::size_t>(level)];
        if (row.single)
            row.single->SetVisible(*mode == 0);
        if (row.pair)
            row.pair->SetVisible(*mode != 0);
    }
}

bool XyDpiPageUI::OnLevelCheckClick(int level, dui::CControlUI* sender) {
    if (DpiPageUI::OnLevelCheckClick(level, sender))
        return true;
    dui::CCheckBoxUI* check = xyRows_[static_cast<std::size_t>(level)].check;
    std::int32_t* mode = XyMode(level);
    if (!check || sender != check || !mode)
        return false;
    // Any level may switch; its X and Y values stay as they are.
    *mode = check->GetCheck() ? 1 : 0;
    ShowXYControls();
    PostRequest(REQ_DPI);
    return true;
}

} // namespace velqor
