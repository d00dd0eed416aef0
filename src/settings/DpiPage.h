#pragma once

// The DPI sub-page: for each of the eight levels a switch, the choice of the current level, a
// value (a slider in units of 50 DPI with an edit that rides on its thumb) and a colour; and a
// restore of the model's default levels. Clicks and committed edits are sent at once, slider
// moves after the page's debounce.

#include "settings/SubPageFrame.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velqor {

namespace dui {
class CButtonUI;
class CCheckBoxUI;
class CEditUI;
class COptionUI;
class CSliderUI;
} // namespace dui

class DpiPageUI : public SubPageUI {
public:
    explicit DpiPageUI(const ModelDescriptor& model);

    void RefreshFromProfile() override;
    // Enables the options of the switched-on levels and selects the current level's, silently.
    void RefreshLevelOptions();
    // The mouse switched to level 0 .. 7: its option is selected, silently.
    void SelectLevelOption(int level);
    // Writes the model's default levels, shows them and sends them.
    void RestoreDefaults() override;

protected:
    // Which of a level's values a slider and its edit show.
    enum class DpiAxis { Both, X, Y };
    struct ValueControls {
        dui::CSliderUI* slider = nullptr;
        dui::CEditUI* edit = nullptr;
        int level = 0;
        DpiAxis axis = DpiAxis::Both;
    };
    struct LevelControls {
        dui::CCheckBoxUI* check = nullptr;
        // The options that make the level current, kept alike (the second one only where the
        // skin has it).
        std::array<dui::COptionUI*, 2> selectors{};
        dui::CButtonUI* colour = nullptr;
    };
    // The fields of the record that every layout has.
    struct DpiFields {
        std::span<std::int32_t, kDpiLevelCount> levels;
        std::span<std::int32_t, kDpiLevelCount> enabled;
        std::int32_t& current;
        std::span<Colour, kDpiLevelCount> colours;
    };

    void FindControls() override;
    // The controls of level 0 .. 7; value controls in the order they are compared.
    virtual void FindLevelControls(int level);
    // The switch, values and colour of level 0 .. 7 into their controls.
    virtual void ShowLevel(int level);
    void OnNotify(dui::TNotifyUI& msg) override;
    // A check box of level 0 .. 7 was clicked; false when sender is none of the level's.
    virtual bool OnLevelCheckClick(int level, dui::CControlUI* sender);
    // The record's entry that a slider of the level shows, or null.
    virtual std::int32_t* ValueEntry(ProfileRecord& record, int level, DpiAxis axis);

    // Calls f with the record's fields while the page's lock is held; false without a record.
    template <class F>
    bool WithFields(F&& f) {
        return WithProfile([&f](ProfileRecord& record) {
            record.Visit([&f](auto& p) {
                f(DpiFields{p.dpiLevels, p.dpiLevelEnabled, p.currentDpiLevel, p.dpiLevelColors});
            });
        });
    }
    // The current level, or -1 without a record.
    int CurrentLevel();
    // Selects the options of the level (silently or with notification), when it is one.
    void SelectLevel(int level, bool notify);
    QString LevelName(const char* format, int level) const;

    // Whether a refresh selects the current level with notification (sending it while shown).
    bool refreshSelectsWithNotice_ = true;
    std::array<LevelControls, kDpiLevelCount> levels_{};
    std::vector<ValueControls> values_;
    dui::CControlUI* restore_ = nullptr;

private:
    void OnClick(dui::CControlUI* sender);
    void OnEnableCheck(int level);
    void OnLevelSelected(dui::CControlUI* sender);
    void OnSliderValue(dui::CControlUI* sender, bool released);
    void OnSliderShowValue(const dui::TNotifyUI& msg);
    void OnEditCommit(dui::CControlUI* sender);
    void PickColour(int level);
};

} // namespace velqor
