/*
 * Adds work modes and the settings of the XyProfile layout to the performance page. Each handler
 * lets the base class try first and deals with what it did not claim. The rates shown depend on
 * two things: connectionType, remembered from the last link change, and the work mode in the
 * record; ShowRateGroup combines them. For a record of another layout the base part still works,
 * while the fields of this page are neither read nor written.
 */
#include "settings/WorkModePage.h"

#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"

#include <algorithm>

namespace velqor {

namespace {

constexpr std::size_t kModes = WorkModePageUI::kWorkModeCount;

// The stored choice within the rate group of mode 1 .. 4 (mode 0 has the high-speed index).
std::uint8_t& ModeRateIndex(XyProfile& p, std::size_t mode) {
    // Returning a reference lets one function serve both reading and writing. Callers start at
    // mode 1, because 0 would land in the default branch and reach the field of mode 4.
    switch (mode) {
    case 1:
        return p.rateIndexOffice;
    case 2:
        return p.rateIndexHuoli;
    case 3:
        return p.rateIndexChaohe;
    default:
        return p.rateIndexGaming;
    }
}

// A mode outside 0 .. 4 is shown as the last one's description and offers every rate.
QString ModeTipsKey(std::int32_t workMode) {
    // The text keys count from 1: mode 0 gives "work_mode_tips_1_text", and both mode 4 and a
    // stray 7 give "work_mode_tips_5_text".
    const std::int32_t k = workMode >= 0 && workMode < static_cast<std::int32_t>(kModes)
                               ? workMode + 1
                               : static_cast<std::int32_t>(kModes);
    return QStringLiteral("work_mode_tips_%1_text").arg(k);
}

QString AngleTuneText(int value) {
    return QStringLiteral("%1 \u00B0").arg(value);
}

} // namespace

WorkModePageUI::WorkModePageUI(const ModelDescriptor& model)
    : PerformancePageUI(model) {}

// Calls f under the session's lock if the record has this layout. The result is false both without
// a profile and for another layout, which is why it comes from found and not from WithProfile.
template <class F>
bool WorkModePageUI::WithModes(F&& f) {
    bool found = false;
    WithProfile([&](ProfileRecord& record) {
        if (auto* xy = record.As<XyProfile>()) {
            f(*xy);
            found = true;
        }
    });
    return found;
}

void WorkModePageUI::FindControls() {
    // Has to come first, since the group of mode 0 below copies the high-speed container and
    // options that the base class looks up.
    PerformancePageUI::FindControls();
    const RateGroups& rates = Model().rateGroups;
    modeLabel_ = FindNamed(QStringLiteral("label_work_mode"));
    modes_ = FindOptions("option_mode_%d", kWorkModeCount);
    angleTuneEnable_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_angle_tune_enable"));
    angleTune_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_angle_tune"));
    noDeepSleep_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_no_deep_sleep"));
    moveWakeup_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_move_wakeup"));
    rfPower_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_rf_power"));
    glassMode_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_glass_mode"));
    // Mode 0 has no controls of its own. It shares the base page's high-speed group, whose
    // selection and storage stay with the base class.
    modeRates_[0] = {highRates_, highSpeedRates_};
    modeRates_[1] = {FindNamed(QStringLiteral("ver_rate_office")),
                     FindOptions("option_rate_office_%d", rates.office)};
    modeRates_[2] = {FindNamed(QStringLiteral("ver_rate_huoli")),
                     FindOptions("option_rate_huoli_%d", rates.huoli)};
    modeRates_[3] = {FindNamed(QStringLiteral("ver_rate_chaohe")),
                     FindOptions("option_rate_chaohe_%d", rates.chaohe)};
    modeRates_[4] = {FindNamed(QStringLiteral("ver_rate_gaming")),
                     FindOptions("option_rate_gaming_%d", rates.gaming)};
    workModeRow_ = FindNamed(QStringLiteral("ver_work_mode"));
    allRates_ = FindNamed(QStringLiteral("ver_rate_all"));
}

void WorkModePageUI::ShowModeLabel(std::int32_t workMode) {
    if (modeLabel_)
        modeLabel_->SetText(ModeTipsKey(workMode));
}

// Hides every rate container before showing at most one, so no group is left over from an earlier
// mode or link. On normal rates the work mode makes no difference; on high-speed rates mode 2
// shows modeRates_[2]. With any other connectionType all of them stay hidden.
void WorkModePageUI::ShowRateGroup(std::int32_t workMode) {
    SetVisible(lowRates_, false);
    for (const ModeRates& group : modeRates_)
        SetVisible(group.container, false);
    if (connectionType == NormalRates) {
        SetVisible(lowRates_, true);
    } else if (connectionType == HighSpeedRates) {
        // A mode outside the range uses the group of mode 0, which keeps the array access in
        // bounds.
        const std::size_t mode =
            workMode > 0 && workMode < static_cast<std::int32_t>(kModes) ? workMode : 0;
        SetVisible(modeRates_[mode].container, true);
    }
}

// Replaces the base version. The link's family is stored because later mode changes and refreshes
// call ShowRateGroup without knowing the links; an unchanged family keeps both the stored type and
// the display.
void WorkModePageUI::ShowRateGroupForLink(const LinkState& links) {
    const RateFamily family = RateFamilyOf(links);
    if (family == RateFamily::Unchanged)
        return;
    connectionType = family == RateFamily::HighSpeed ? HighSpeedRates : NormalRates;
    // Stays 0 when the record has no work mode, which leads to the shared high-speed group.
    std::int32_t workMode = 0;
    WithModes([&workMode](const XyProfile& p) { workMode = p.workMode; });
    ShowRateGroup(workMode);
}

void WorkModePageUI::ShowWorkModeControls(bool workModeShown, bool allRatesShown) {
    SetVisible(workModeRow_, workModeShown);
    SetVisible(allRates_, allRatesShown);
}

// Shows the common values through the base class, then this page's own. They are copied into a
// local struct under the lock, and the controls are set once it is released.
void WorkModePageUI::RefreshFromProfile() {
    PerformancePageUI::RefreshFromProfile();
    struct Shown {
        std::uint8_t noDeepSleep, workMode, angleTuneEnabled, angleTuneValue;
        std::uint8_t moveWakeup, rfPower, glassMode;
        std::array<std::int32_t, kModes> rateIndex;
    } shown{};
    const bool read = WithModes([&shown](XyProfile& p) {
        shown = {p.noDeepSleep, p.workMode, p.angleTuneEnabled, p.angleTuneValue,
                 p.moveWakeup,  p.rfPower,  p.glassMode,        {}};
        // Slot 0 stays zero and is not used: the base refresh has already selected the option of
        // mode 0 from the high-speed index.
        for (std::size_t mode = 1; mode < kModes; ++mode)
            shown.rateIndex[mode] = ModeRateIndex(p, mode);
    });
    if (!read)
        return;
    if (noDeepSleep_)
        noDeepSleep_->SetCheck(shown.noDeepSleep == 1);
    // The sleep time is hidden while deep sleep is switched off; OnCheckClick applies the same
    // rule when the box is clicked. Here just the value 1 counts as off.
    SetVisible(sleep_, shown.noDeepSleep != 1);
    SelectSilently(modes_, shown.workMode);
    if (angleTuneEnable_)
        angleTuneEnable_->SetCheck(shown.angleTuneEnabled != 0);
    SetVisible(angleTune_, shown.angleTuneEnabled != 0);
    ShowSlider(angleTune_, shown.angleTuneValue, AngleTuneText(shown.angleTuneValue));
    for (const auto& [check, on] :
         {std::pair{moveWakeup_, shown.moveWakeup}, std::pair{rfPower_, shown.rfPower},
          std::pair{glassMode_, shown.glassMode}}) {
        if (check)
            check->SetCheck(on != 0);
    }
    for (std::size_t mode = 1; mode < kModes; ++mode)
        SelectSilently(modeRates_[mode].options, shown.rateIndex[mode]);
    // Comes after the selections, so the group that becomes visible already has the right option
    // marked.
    ShowRateGroup(shown.workMode);
    ShowModeLabel(shown.workMode);
}

// The common defaults are written first, then those of this layout, all within the one lock that
// RestoreDefaults holds. Hiding and showing controls is left to the refresh.
void WorkModePageUI::WriteDefaults(ProfileRecord& record) {
    PerformancePageUI::WriteDefaults(record);
    if (auto* p = record.As<XyProfile>()) {
        p->angleTuneEnabled = 0;
        p->angleTuneValue = 0;
        p->workMode = 0;
        p->moveWakeup = 1;
        p->rfPower = 0;
        p->glassMode = 1;
        p->noDeepSleep = 0;
        p->rateIndexOffice = 0;
        // Rate fields hold positions from 0, so this is the second option of its group, while the
        // other three modes start at their first.
        p->rateIndexHuoli = 1;
        p->rateIndexChaohe = 0;
        p->rateIndexGaming = 0;
    }
}

// The base class handles its three switches and posts its own request for them. The five here are
// stored as 0 or 1 bytes and travel with the lighting request.
bool WorkModePageUI::OnCheckClick(dui::CControlUI* sender) {
    if (PerformancePageUI::OnCheckClick(sender))
        return true;
    dui::CCheckBoxUI* check = nullptr;
    for (dui::CCheckBoxUI* candidate :
         {angleTuneEnable_, noDeepSleep_, moveWakeup_, rfPower_, glassMode_}) {
        if (candidate && candidate == sender)
            check = candidate;
    }
    // Leaves before the record is touched; otherwise the last branch of the choice below would
    // write glassMode for an unknown sender.
    if (!check)
        return false;
    const std::uint8_t on = check->GetCheck() ? 1 : 0;
    WithModes([&](XyProfile& p) {
        std::uint8_t& field = check == angleTuneEnable_ ? p.angleTuneEnabled
                              : check == noDeepSleep_   ? p.noDeepSleep
                              : check == moveWakeup_    ? p.moveWakeup
                              : check == rfPower_       ? p.rfPower
                                                        : p.glassMode;
        field = on;
    });
    // Two switches decide whether a slider is visible. This is done after the lock is released,
    // and deep sleep works the other way round: switching the box on hides the sleep slider.
    if (check == angleTuneEnable_)
        SetVisible(angleTune_, on != 0);
    else if (check == noDeepSleep_)
        SetVisible(sleep_, on == 0);
    PostRequest(REQ_LIGHTING);
    return true;
}

// Follows the base page's pattern: the text changes with each move, and the record and the timer
// on release.
bool WorkModePageUI::OnSliderValue(dui::CControlUI* sender, bool released) {
    if (PerformancePageUI::OnSliderValue(sender, released))
        return true;
    if (!angleTune_ || sender != angleTune_)
        return false;
    // The record keeps the angle in one byte.
    const int value = std::clamp(angleTune_->GetValue(), 0, 255);
    angleTune_->SetText(AngleTuneText(value));
    if (released) {
        // The cast loses nothing because the value was limited above: 300 is stored as 255 and not
        // as 44.
        WithModes([value](XyProfile& p) { p.angleTuneValue = static_cast<std::uint8_t>(value); });
        RestartDebounce(Model().timers.lightApply);
    }
    return true;
}

bool WorkModePageUI::OnSelectChanged(dui::CControlUI* sender) {
    if (PerformancePageUI::OnSelectChanged(sender))
        return true;
    // A new mode changes which rates are on offer, so the group and the description are switched
    // at once. The chosen rate of each mode is kept in its own field and returns with the mode.
    if (const int k = IndexIn(modes_, sender); k >= 0) {
        WithModes([k](XyProfile& p) { p.workMode = static_cast<std::uint8_t>(k); });
        ShowRateGroup(k);
        ShowModeLabel(k);
        PostRequest(REQ_LIGHTING);
        return true;
    }
    // Starts at 1 because the options of mode 0 are the high-speed options, which the base class
    // has already claimed above. The mode selects the field and the position in its group becomes
    // the value.
    for (std::size_t mode = 1; mode < kModes; ++mode) {
        if (const int k = IndexIn(modeRates_[mode].options, sender); k >= 0) {
            WithModes(
                [mode, k](XyProfile& p) { ModeRateIndex(p, mode) = static_cast<std::uint8_t>(k); });
            PostRequest(REQ_POLLING_RATE);
            return true;
        }
    }
    // Reached when the sender is in none of the groups; nothing has been written or posted by
    // then.
    return false;
}

} // namespace velqor
