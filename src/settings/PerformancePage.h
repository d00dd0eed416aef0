#pragma once

// The performance sub-page: the polling rate (one group of rates, or a group for the cable and
// 2.4 GHz links and one for the 4K receivers), two sleep times and the button debounce on
// sliders, three sensor switches, the lift-off distance, a button to the desktop's mouse
// settings and a restore of the defaults. Options and switches are sent at once; the sliders
// travel in the lighting packet and share the lighting page's debounce.

#include "link/LinkState.h"
#include "settings/SubPageFrame.h"

#include <cstdint>
#include <vector>

namespace velqor {

namespace dui {
class CCheckBoxUI;
class COptionUI;
class CSliderUI;
} // namespace dui

using OptionGroup = std::vector<dui::COptionUI*>;

class PerformancePageUI : public SubPageUI {
public:
    explicit PerformancePageUI(const ModelDescriptor& model);

    void RefreshFromProfile() override;
    // Writes the defaults of a new profile, shows them and sends every section that differs.
    void RestoreDefaults() override;
    // Shows the rate options that the links carry; called by the device page whenever a link
    // comes or goes. Nothing changes while Bluetooth LE is up or when no link is.
    virtual void ShowRateGroupForLink(const LinkState& links);
    // What ShowRateGroupForLink does to the record, for a record whose page is not built: on a
    // model with one group of rates, a rate the links cannot carry falls back to the fastest
    // one they do.
    static void FitRateToLinks(ProfileRecord& record, const ModelDescriptor& model,
                               const LinkState& links);

protected:
    // The record's values that every layout has.
    struct Fields {
        std::int32_t& rateIndex;
        std::int32_t* rateIndexHighSpeed; // null where the layout has none
        std::int32_t& sleepValue;
        std::int32_t& xiumianValue;
        std::int32_t& debounceValue;
        std::int32_t& ripple;
        std::int32_t& angleSnap;
        std::int32_t& motionSync;
        std::int32_t& liftOption;
        std::int32_t& optionPairValue;
    };

    // The rates that the links carry: none to change to while Bluetooth LE is up or no link is.
    enum class RateFamily { Unchanged, Normal, HighSpeed };
    static RateFamily RateFamilyOf(const LinkState& links);

    void FindControls() override;
    void OnNotify(dui::TNotifyUI& msg) override;
    // Each returns false when the sender is none of its controls.
    virtual bool OnCheckClick(dui::CControlUI* sender);
    virtual bool OnSliderValue(dui::CControlUI* sender, bool released);
    virtual bool OnSelectChanged(dui::CControlUI* sender);
    // Writes the page's defaults into the record, under the page's lock.
    virtual void WriteDefaults(ProfileRecord& record);

    // Calls f with the record's fields while the page's lock is held; false without a record.
    template <class F>
    bool WithFields(F&& f) {
        return WithProfile([&f](ProfileRecord& record) { f(FieldsOf(record)); });
    }
    static Fields FieldsOf(ProfileRecord& record);

    // The options "ms_<n>_<format with 1 .. count>".
    OptionGroup FindOptions(const char* format, int count) const;
    // The option k - 1 of a group for a sender, or -1.
    static int IndexIn(const OptionGroup& group, const dui::CControlUI* sender);
    // Selects the option of index without notification; an index outside the group selects none.
    static void SelectSilently(const OptionGroup& group, std::int32_t index);
    static void SetVisible(dui::CControlUI* control, bool visible);
    // "1.5", "10", "8": the texts of the xiumian, sleep and debounce sliders, or empty.
    QString SliderText(const dui::CControlUI* slider, int value) const;
    static void ShowSlider(dui::CSliderUI* slider, int value, const QString& text);

    dui::CControlUI* lowRates_ = nullptr;  // the cable and 2.4 GHz rates
    dui::CControlUI* highRates_ = nullptr; // the 4K receivers' rates
    OptionGroup normalRates_;
    OptionGroup highSpeedRates_;
    dui::CSliderUI* xiumian_ = nullptr;
    dui::CSliderUI* sleep_ = nullptr;
    dui::CControlUI* debounceRow_ = nullptr;
    dui::CSliderUI* debounce_ = nullptr;
    dui::CCheckBoxUI* ripple_ = nullptr;
    dui::CCheckBoxUI* angle_ = nullptr;
    dui::CCheckBoxUI* motionSync_ = nullptr;
    OptionGroup liftOptions_;
    OptionGroup wakeOptions_;
    dui::CControlUI* mouseSettings_ = nullptr;
    dui::CControlUI* restore_ = nullptr;

private:
    void OnClick(const dui::CControlUI* sender);
    // The one group of seven: the rates a cable or 2.4 GHz link carries first.
    void ShowSingleGroupRates(bool highSpeed);
};

} // namespace velqor
