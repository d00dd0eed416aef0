#pragma once

// The DPI sub-page of a model with separate X and Y values: each level either has one value for
// both axes or an X/Y pair, shown in place of the single value while the level's X/Y box is
// checked. A level has two current-level options, one in each of its rows, kept alike.

#include "settings/DpiPage.h"

namespace velqor {

class XyDpiPageUI : public DpiPageUI {
public:
    explicit XyDpiPageUI(const ModelDescriptor& model);

    void RefreshFromProfile() override;
    // Shows each level's single value or its X/Y pair, by the level's mode.
    void ShowXYControls();

protected:
    void FindLevelControls(int level) override;
    void ShowLevel(int level) override;
    bool OnLevelCheckClick(int level, dui::CControlUI* sender) override;
    std::int32_t* ValueEntry(ProfileRecord& record, int level, DpiAxis axis) override;

private:
    struct XyRow {
        dui::CCheckBoxUI* check = nullptr;
        dui::CControlUI* single = nullptr;
        dui::CControlUI* pair = nullptr;
    };
    // The X/Y mode of each level (1: separate values), read under the page's lock; false
    // without a record.
    bool ReadXyModes(std::array<std::int32_t, kDpiLevelCount>& modes);

    std::array<XyRow, kDpiLevelCount> xyRows_{};
};

} // namespace velqor
