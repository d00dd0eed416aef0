/*
 * Moves the mouse's performance settings between the current profile record and the skin's
 * controls. Refreshing copies the values out under the session's lock and sets the controls after
 * it is released, without select notifications. In the other direction a notification is matched
 * to its control by pointer, the new value is written into the record under the lock, and then a
 * request is posted or a debounce timer restarted. A change of link decides which rate options are
 * visible. Controls that the skin lacks stay null, and the methods here skip them. FindControls
 * has to run before the rest has any effect.
 */
#include "settings/PerformancePage.h"

#include "platform/dui/Button.h"
#include "platform/dui/Slider.h"
#include "platform/win/MouseSettings.h"
#include "ui/popups/MsgWnd.h"

namespace velqor {

namespace {

// Of the single group, the rates that a cable or 2.4 GHz link carries come first.
constexpr std::int32_t kCableRateCount = 4;

// A rate of the single group that the link cannot carry falls back to its fastest one.
void FitRateToLink(std::int32_t& rateIndex, bool highSpeed) {
    // With four cable rates the indexes 0 to 3 fit any link: index 5 becomes 3 on a cable, while 2
    // stays 2. On a high-speed link the index is left alone.
    if (!highSpeed && rateIndex >= kCableRateCount)
        rateIndex = kCableRateCount - 1;
}

} // namespace

PerformancePageUI::PerformancePageUI(const ModelDescriptor& model)
    : SubPageUI(SubPageKind::Performance, model) {}

// Gives one view of the record whatever its layout is. The members refer into the record itself,
// so writing through them changes the profile, and they must not outlive the record or a change of
// its layout.
PerformancePageUI::Fields PerformancePageUI::FieldsOf(ProfileRecord& record) {
    return record.Visit([&record](auto& p) {
        std::int32_t* highSpeed = nullptr;
        // Decided at compile time for each layout; one without this member leaves the pointer
        // null, so users of Fields test it first.
        if constexpr (requires { p.rateIndexHighSpeed; })
            highSpeed = &p.rateIndexHighSpeed;
        return Fields{
            p.rateIndex, highSpeed,   p.sleepValue, p.xiumianValue,           p.debounceValue,
            p.ripple,    p.angleSnap, p.motionSync, record.Head().liftOption, p.optionPairValue};
    });
}

// The skin numbers options from 1, the vector from 0. An option that is not found is kept as null
// so that the positions after it still equal the stored index; a count of 0 gives an empty group.
OptionGroup PerformancePageUI::FindOptions(const char* format, int count) const {
    OptionGroup group;
    for (int k = 1; k <= count; ++k)
        group.push_back(FindNamed<dui::COptionUI>(QString::asprintf(format, k)));
    return group;
}

void PerformancePageUI::FindControls() {
    const RateGroups& rates = Model().rateGroups;
    lowRates_ = FindNamed(QStringLiteral("ver_rate_low"));
    highRates_ = FindNamed(QStringLiteral("ver_rate_hs"));
    // A model with a single group uses that group's count here, and otherwise the count of the
    // low-rate group. Both kinds share the same option names and the same rateIndex field.
    normalRates_ =
        FindOptions("option_rate_%d", rates.singleGroup ? rates.singleGroup : rates.lowRate);
    highSpeedRates_ = FindOptions("option_rate_hs_%d", rates.highSpeed);
    xiumian_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_xiumian"));
    sleep_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_sleep"));
    debounceRow_ = FindNamed(QStringLiteral("ver_key_debounce"));
    debounce_ = FindNamed<dui::CSliderUI>(QStringLiteral("slider_debounce"));
    ripple_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_ripple"));
    angle_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_angle"));
    motionSync_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_motion_sync"));
    liftOptions_ = FindOptions("option_lift_%d", Model().liftOptionCount);
    wakeOptions_ = FindOptions("option_wake_%d", 2);
    mouseSettings_ = FindNamed(QStringLiteral("btn_mouse_attribute"));
    restore_ = FindNamed(QStringLiteral("btn_restore_performance"));
}

// The null test keeps a missing option from matching a null sender. The position returned is what
// gets stored in the record, so option 3 of a group yields 2.
int PerformancePageUI::IndexIn(const OptionGroup& group, const dui::CControlUI* sender) {
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i] && group[i] == sender)
            return static_cast<int>(i);
    }
    return -1;
}

void PerformancePageUI::SelectSilently(const OptionGroup& group, std::int32_t index) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With four options, index 2 touches just the third one and selects it, while -1 or 4
    // deselects all four.
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < group.size();
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i] && (!inside || i == static_cast<std::size_t>(index)))
            group[i]->Selected(inside, false);
    }
}

void PerformancePageUI::SetVisible(dui::CControlUI* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

QString PerformancePageUI::SliderText(const dui::CControlUI* slider, int value) const {
    // Without this test a null slider would equal a member that was not found in the skin and be
    // given its text.
    if (!slider)
        return {};
    // The record holds steps and the text shows units: 2 reads "1.0" here, and a debounce of 4
    // reads "8" below. The sleep value is shown as it is.
    if (slider == xiumian_)
        return QString::asprintf("%.1f", value * 0.5);
    if (slider == sleep_)
        return QString::number(value);
    if (slider == debounce_)
        return QString::number(value * 2);
    return {};
}

void PerformancePageUI::ShowSlider(dui::CSliderUI* slider, int value, const QString& text) {
    if (!slider)
        return;
    slider->SetValue(value);
    slider->SetText(text);
}

// Locals carry the values from the locked read to the controls. The high-speed index starts at -1,
// so a layout without that field ends with no high-speed option selected.
void PerformancePageUI::RefreshFromProfile() {
    std::int32_t rate = 0, highSpeed = -1, xiumian = 0, sleep = 0, debounce = 0;
    bool ripple = false, angle = false, motionSync = false;
    std::int32_t lift = 0;
    const bool read = WithFields([&](const Fields& f) {
        rate = f.rateIndex;
        if (f.rateIndexHighSpeed)
            highSpeed = *f.rateIndexHighSpeed;
        xiumian = f.xiumianValue;
        sleep = f.sleepValue;
        debounce = f.debounceValue;
        // The switches are on for exactly 1; another stored value shows as off.
        ripple = f.ripple == 1;
        angle = f.angleSnap == 1;
        motionSync = f.motionSync == 1;
        lift = f.liftOption;
    });
    // Without a profile the controls keep what they showed before.
    if (!read)
        return;
    SelectSilently(normalRates_, rate);
    SelectSilently(highSpeedRates_, highSpeed);
    ShowSlider(xiumian_, xiumian, SliderText(xiumian_, xiumian));
    ShowSlider(sleep_, sleep, SliderText(sleep_, sleep));
    ShowSlider(debounce_, debounce, SliderText(debounce_, debounce));
    for (const auto& [check, on] : {std::pair{ripple_, ripple}, std::pair{angle_, angle},
                                    std::pair{motionSync_, motionSync}}) {
        if (check)
            check->SetCheck(on);
    }
    SelectSilently(liftOptions_, lift);
}

// Runs inside WithProfile, so it must touch the record alone and leave the controls to the refresh
// that follows. An override extends this set by calling it first.
void PerformancePageUI::WriteDefaults(ProfileRecord& record) {
    // The const covers the view and not the record: its members are references and a pointer, so
    // the assignments below still reach the profile.
    const Fields f = FieldsOf(record);
    f.liftOption = 0;
    f.rateIndex = 3;
    if (f.rateIndexHighSpeed)
        *f.rateIndexHighSpeed = 3;
    f.debounceValue = 4;
    f.sleepValue = 10;
    f.xiumianValue = 2;
    f.ripple = 1;
    f.angleSnap = 0;
    f.motionSync = 1;
    f.optionPairValue = 1;
}

// Both the writing and the showing are virtual calls, so a derived page's own fields are reset and
// shown by this same method. The request comes last, when the record is complete; without a
// profile nothing is shown or sent.
void PerformancePageUI::RestoreDefaults() {
    if (!WithProfile([this](ProfileRecord& record) { WriteDefaults(record); }))
        return;
    RefreshFromProfile();
    PostRequest(REQ_APPLY);
}

// The order of the tests is the priority. Bluetooth LE wins over everything, and a cable or the
// ordinary receiver wins over a 4K link, so a mouse on the cable with its 4K link also up gets the
// normal rates.
PerformancePageUI::RateFamily PerformancePageUI::RateFamilyOf(const LinkState& links) {
    if (links.bleLinkUp != 0)
        return RateFamily::Unchanged;
    if (links.WiredUp() || links.receiverLinkUp != 0)
        return RateFamily::Normal;
    // A handshake in progress already counts as high speed, before the link itself is up.
    if (links.link4kUp != 0 || links.link4kHandshakeUp != 0)
        return RateFamily::HighSpeed;
    return RateFamily::Unchanged;
}

void PerformancePageUI::ShowRateGroupForLink(const LinkState& links) {
    const RateFamily family = RateFamilyOf(links);
    if (family == RateFamily::Unchanged)
        return;
    const bool highSpeed = family == RateFamily::HighSpeed;
    // A single group has no second container to swap in, so its options are shown or hidden one by
    // one instead.
    if (Model().rateGroups.singleGroup != 0) {
        ShowSingleGroupRates(highSpeed);
        return;
    }
    SetVisible(lowRates_, !highSpeed);
    SetVisible(highRates_, highSpeed);
}

// Works on the record it is given and takes no lock itself. Models with two groups are left alone,
// since each group there has its own index.
void PerformancePageUI::FitRateToLinks(ProfileRecord& record, const ModelDescriptor& model,
                                       const LinkState& links) {
    const RateFamily family = RateFamilyOf(links);
    if (model.rateGroups.singleGroup != 0 && family != RateFamily::Unchanged)
        FitRateToLink(FieldsOf(record).rateIndex, family == RateFamily::HighSpeed);
}

void PerformancePageUI::ShowSingleGroupRates(bool highSpeed) {
    // The options from the fifth on are the ones a cable cannot carry; the first four stay as they
    // are. A group of four or fewer skips the loop.
    for (std::size_t i = kCableRateCount; i < normalRates_.size(); ++i)
        SetVisible(normalRates_[i], highSpeed);
    // Stays -1 when there is no profile, which then deselects the whole group. The fitted index is
    // copied out so that the selection happens after the lock is released.
    std::int32_t rate = -1;
    WithFields([&rate, highSpeed](const Fields& f) {
        // Nothing is sent for a rate that falls back.
        FitRateToLink(f.rateIndex, highSpeed);
        rate = f.rateIndex;
    });
    SelectSilently(normalRates_, rate);
}

// Picks the handler by message type. The handlers for switches, sliders and options are virtual,
// so a derived page sees those messages without overriding this method. Without a profile all
// input is dropped, even a click on the mouse settings button.
void PerformancePageUI::OnNotify(dui::TNotifyUI& msg) {
    if (!profile || !msg.pSender)
        return;
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK))
        OnClick(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK))
        OnCheckClick(msg.pSender);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED))
        OnSliderValue(msg.pSender, true);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_VALUECHANGED_MOVE))
        OnSliderValue(msg.pSender, false);
    else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SELECTCHANGED))
        OnSelectChanged(msg.pSender);
}

void PerformancePageUI::OnClick(const dui::CControlUI* sender) {
    // The settings are opened as part of the condition, and only for this button; the message
    // appears when that fails.
    if (sender == mouseSettings_ && !win::OpenMouseSettings())
        ShowMsgWnd(mainWindow, QStringLiteral("mouse_settings_missing_text"));
    else if (sender == restore_)
        RestoreDefaults();
}

bool PerformancePageUI::OnCheckClick(dui::CControlUI* sender) {
    for (dui::CCheckBoxUI* check : {ripple_, angle_, motionSync_}) {
        if (!check || check != sender)
            continue;
        // The state is read before the lock is taken, because code under the lock must not touch
        // controls.
        const std::int32_t on = check->GetCheck() ? 1 : 0;
        // The choice yields a reference to one of the three fields, so the assignment writes into
        // the record.
        WithFields([this, check, on](const Fields& f) {
            (check == ripple_ ? f.ripple : check == angle_ ? f.angleSnap : f.motionSync) = on;
        });
        PostRequest(REQ_DPI);
        return true;
    }
    return false;
}

// Runs for each step of a drag and once more on release. A step just updates the text; the record
// and the timer wait for the release.
bool PerformancePageUI::OnSliderValue(dui::CControlUI* sender, bool released) {
    dui::CSliderUI* slider = nullptr;
    for (dui::CSliderUI* candidate : {xiumian_, sleep_, debounce_}) {
        if (candidate && candidate == sender)
            slider = candidate;
    }
    if (!slider)
        return false;
    const int value = slider->GetValue();
    slider->SetText(SliderText(slider, value));
    if (!released)
        return true;
    WithFields([this, slider, value](const Fields& f) {
        (slider == xiumian_ ? f.xiumianValue
         : slider == sleep_ ? f.sleepValue
                            : f.debounceValue) = value;
    });
    // No request is posted here. A second release within the delay starts the wait again, so a
    // quick series of changes ends in one timer run.
    RestartDebounce(Model().timers.lightApply);
    return true;
}

// The position in the group is the value stored. Each branch writes first and posts afterwards, so
// the request never precedes the new value; rates and lift-off distance use different requests.
bool PerformancePageUI::OnSelectChanged(dui::CControlUI* sender) {
    if (const int k = IndexIn(normalRates_, sender); k >= 0) {
        WithFields([k](const Fields& f) { f.rateIndex = k; });
        PostRequest(REQ_POLLING_RATE);
    } else if (const int h = IndexIn(highSpeedRates_, sender); h >= 0) {
        WithFields([h](const Fields& f) {
            if (f.rateIndexHighSpeed)
                *f.rateIndexHighSpeed = h;
        });
        PostRequest(REQ_POLLING_RATE);
    } else if (const int l = IndexIn(liftOptions_, sender); l >= 0) {
        WithFields([l](const Fields& f) { f.liftOption = l; });
        PostRequest(REQ_DPI);
    } else {
        return false;
    }
    return true;
}

} // namespace velqor
