// The vibration and countdown half of the OLED sub-page.

#include "link/events/OledFields.h"
#include "platform/dui/Button.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "platform/win/Messages.h"
#include "settings/OledPage.h"
#include "ui/popups/MsgWnd.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace velqor {

namespace {

// OnCountdownTick takes one second off per call, so this period and that step belong together.
constexpr win::UINT kCountdownMs = 1000;
// Modes count from 0, so this is the second option, option_buzz_2.
constexpr std::int32_t kDefaultMode = 1;
constexpr std::int32_t kDefaultMinutes = 60;
// In the order of kFeatures in FindControls: check_blow_buzzy is off, the other three are on.
constexpr std::array<std::int32_t, 4> kDefaultFlags{0, 1, 1, 1};
// What model 11's strength-table slider shows for its values 0 .. 9.
constexpr std::array<int, 10> kStrengthTable{20, 40, 80, 100, 150, 200, 250, 300, 400, 500};

// The countdown length in seconds; stored lengths below 0 count as 0.
int SecondsOf(std::int32_t minutes) {
    // The upper limit is applied before the multiplication so that the product fits an int: with
    // 32 bits, at most 35791394 minutes give 2147483640 seconds. 60 minutes give 3600, and -5
    // gives 0.
    return std::clamp(minutes, 0, std::numeric_limits<int>::max() / 60) * 60;
}

// Value 4 is shown as 150. A value outside the table, such as 12, is shown as it is.
int StrengthTableEntry(int value) {
    if (value < 0 || value >= static_cast<int>(kStrengthTable.size()))
        return value;
    return kStrengthTable[static_cast<std::size_t>(value)];
}

QString Text(const char* key) {
    return dui::CResourceManager::GetInstance().GetText(QLatin1String(key));
}

} // namespace

// The record's values are copied out in one go and the controls are set afterwards, because
// several of the methods called below enter WithProfile themselves.
void OledPageUI::RefreshFromProfile() {
    std::array<std::int32_t, 3> strengths{};
    std::int32_t minutes = 0;
    bool on = false;
    std::array<bool, 4> flags{};
    const bool read = WithProfile([&](ProfileRecord& record) {
        WithOledProfile(record, [&](auto& p) {
            std::ranges::copy(p.vibrationStrength, strengths.begin());
            minutes = p.countdownMinutes;
            // Any stored value other than 1 counts as off.
            on = p.countdownOn == 1;
            for (std::size_t i = 0; i < flags.size(); ++i)
                flags[i] = p.vibrationFlags[i] == 1;
        });
    });
    if (!read)
        return;
    ShowPixels();
    ShowVibrationMode();
    for (std::size_t k = 0; k < strengths.size(); ++k)
        ShowStrength(k, strengths[k]);
    if (countdownCheck_)
        countdownCheck_->SetCheck(on);
    // The timer is started or stopped before the tick below. If the stored length is 0, that tick
    // ends the countdown at once and must find the timer already running to stop it.
    ShowCountdownRunning(on);
    if (minutesSlider_) {
        minutesSlider_->SetValue(minutes);
        minutesSlider_->SetText(QString::number(minutes));
    }
    countdownSeconds = SecondsOf(minutes);
    // Shows the time without waiting a second for the timer. With 60 minutes the label reads 1:
    // 00: 00 and 3599 seconds remain for the first timer tick.
    OnCountdownTick();
    for (std::size_t i = 0; i < features_.size(); ++i) {
        if (features_[i])
            features_[i]->SetCheck(flags[i]);
    }
}

void OledPageUI::ShowVibrationMode() {
    // Without a record this stays -1, which SelectVibrationMode ignores, so the selected option
    // does not change.
    std::int32_t mode = -1;
    WithProfile([&mode](ProfileRecord& record) {
        WithOledProfile(record, [&mode](auto& p) { mode = p.vibrationMode; });
    });
    SelectVibrationMode(mode);
}

void OledPageUI::SelectVibrationMode(std::int32_t mode) {
    if (mode < 0 || mode >= static_cast<std::int32_t>(modes_.size()))
        return;
    // Selected without notification: otherwise OnModeSelected would store the mode and post a
    // request for a change that did not come from the user.
    if (dui::COptionUI* option = modes_[static_cast<std::size_t>(mode)])
        option->Selected(true, false);
}

void OledPageUI::ShowFeatureGroup(bool shown) {
    if (featureGroup_)
        featureGroup_->SetVisible(shown);
}

// Puts one value into up to four controls; the extra pair is null unless the model has hasXyDpi.
// Both sliders hold the raw value and differ only in their text: for 4, one reads 4 and the other
// 150.
void OledPageUI::ShowStrength(std::size_t k, std::int32_t value) {
    const StrengthControls& controls = strengths_[k];
    for (dui::CSliderUI* bar : {controls.bar, controls.tableBar}) {
        if (bar)
            bar->SetValue(value);
    }
    if (controls.slider) {
        controls.slider->SetValue(value);
        controls.slider->SetText(QString::number(value));
    }
    if (controls.tableSlider) {
        controls.tableSlider->SetValue(value);
        controls.tableSlider->SetText(QString::number(StrengthTableEntry(value)));
    }
}

void OledPageUI::OnModeSelected(dui::CControlUI* sender) {
    const auto found = std::ranges::find(modes_, sender);
    // A null sender would match an option that was not found, so it is refused along with unknown
    // senders.
    if (!sender || found == modes_.end())
        return;
    const auto mode = static_cast<std::int32_t>(found - modes_.begin());
    if (lowBatteryVibrationOff != 0 && !ShowMsgWnd(mainWindow, QStringLiteral("buzz_20_text"))) {
        // The refused option is already selected on screen, while the record still has the old
        // mode; selecting from the record undoes the choice. Nothing is stored or sent.
        ShowVibrationMode();
        return;
    }
    WithProfile([mode](ProfileRecord& record) {
        WithOledProfile(record, [mode](auto& p) { p.vibrationMode = mode; });
    });
    PostRequest(REQ_OPTION_PAIR);
}

void OledPageUI::OnCheckClick(dui::CControlUI* sender) {
    if (sender == countdownCheck_) {
        SwitchCountdown(countdownCheck_->GetCheck());
        return;
    }
    for (std::size_t i = 0; i < features_.size(); ++i) {
        // SetFeatureFlag only writes the record, so the request is posted here, after the write.
        // The countdown switch above goes through the debounce instead.
        if (features_[i] && sender == features_[i]) {
            SetFeatureFlag(i, features_[i]->GetCheck());
            PostRequest(REQ_DPI);
            return;
        }
    }
    OnPixelClick(sender);
}

void OledPageUI::SwitchCountdown(bool on) {
    WithProfile([this, on](ProfileRecord& record) {
        WithOledProfile(record, [this, on](auto& p) {
            // Switching on begins again from the full stored length. Switching off leaves the
            // remaining seconds alone, as the next start replaces them.
            if (on)
                countdownSeconds = SecondsOf(p.countdownMinutes);
            p.countdownOn = on ? 1 : 0;
        });
    });
    ShowCountdownRunning(on);
    RestartDebounce(Model().timers.oledSave);
}

void OledPageUI::ShowCountdownRunning(bool on) {
    if (countdownShown_)
        countdownShown_->SetVisible(on);
    if (on)
        RestartCountdownTimer();
    else
        KillCountdownTimer();
}

void OledPageUI::SetFeatureFlag(std::size_t flag, bool on) {
    WithProfile([flag, on](ProfileRecord& record) {
        WithOledProfile(record, [flag, on](auto& p) {
            using Flag = std::remove_reference_t<decltype(p.vibrationFlags[0])>;
            // The element type is taken from the record itself, so the same code fits each layout
            // that WithOledProfile passes in.
            p.vibrationFlags[flag] = static_cast<Flag>(on ? 1 : 0);
        });
    });
}

void OledPageUI::OnSliderValue(dui::CControlUI* sender, bool released) {
    // Minutes are handled alike for moves and for the release. Each call restarts the debounce, so
    // the wait counts from the last movement.
    if (sender && sender == minutesSlider_) {
        SetCountdownMinutes(minutesSlider_->GetValue());
        return;
    }
    for (std::size_t k = 0; k < strengths_.size(); ++k) {
        const StrengthControls& controls = strengths_[k];
        // While a slider moves, its text follows; the bars count only once let go.
        for (dui::CSliderUI* control :
             {controls.tableBar, controls.tableSlider, controls.slider, controls.bar}) {
            const bool bar = control == controls.tableBar || control == controls.bar;
            // The skipped cases are controls that were not found, other senders, and bars that are
            // still moving. For a match, the position k in strengths_ is also the index in the
            // record's vibrationStrength.
            if (!control || sender != control || (bar && !released))
                continue;
            SetStrength(k, control->GetValue());
            if (released)
                RestartDebounce(Model().timers.vibrationApply);
            return;
        }
    }
}

// Needs minutesSlider_ to be set, which OnSliderValue ensures by matching it with a sender that is
// not null.
void OledPageUI::SetCountdownMinutes(int minutes) {
    bool on = false;
    WithProfile([minutes, &on](ProfileRecord& record) {
        WithOledProfile(record, [minutes, &on](auto& p) {
            p.countdownMinutes = minutes;
            on = p.countdownOn == 1;
        });
    });
    // The remaining time is replaced by the full new length, even in the middle of a countdown:
    // choosing 5 minutes leaves 300 seconds.
    countdownSeconds = SecondsOf(minutes);
    minutesSlider_->SetText(QString::number(minutes));
    // The timer starts afresh so that the first second of the new length is a whole one. A
    // countdown that is off gets no timer.
    if (on)
        RestartCountdownTimer();
    RestartDebounce(Model().timers.oledSave);
}

void OledPageUI::SetStrength(std::size_t k, int value) {
    WithProfile([k, value](ProfileRecord& record) {
        WithOledProfile(record, [k, value](auto& p) { p.vibrationStrength[k] = value; });
    });
    // Every control of the strength follows, so that none shows an older value.
    ShowStrength(k, value);
}

// Shows the seconds left and then takes one off, so 0 is never shown as a time: the tick after the
// one showing 0: 00: 01 takes the end branch. 3725 seconds read 1: 02: 05.
void OledPageUI::OnCountdownTick() {
    if (countdownSeconds != 0) {
        const int s = countdownSeconds;
        if (countdownLabel_)
            countdownLabel_->SetText(QString::asprintf("%s%d: %02d: %02d",
                                                       qUtf8Printable(Text("buzz_14_text")),
                                                       s / 3600, s % 3600 / 60, s % 60));
        --countdownSeconds;
        return;
    }
    if (countdownLabel_)
        countdownLabel_->SetText(Text("buzz_15_text"));
    // The old state is read and cleared in the same WithProfile call. A refresh of a switched-off
    // countdown of length 0 also gets here, and wasOn then stays false.
    bool wasOn = false;
    WithProfile([&wasOn](ProfileRecord& record) {
        WithOledProfile(record, [&wasOn](auto& p) {
            wasOn = p.countdownOn == 1;
            p.countdownOn = 0;
        });
    });
    if (countdownCheck_)
        countdownCheck_->SetCheck(false);
    KillCountdownTimer();
    // Only a countdown that ran has an end to tell the mouse.
    if (wasOn && mainWindow)
        win::PostMessage(mainWindow, Model().MessageId(page_message::WM_OLED_COUNTDOWN_END), 0, 0);
}

// Resets the vibration and countdown values but not the picture. Without a record nothing is shown
// or sent.
void OledPageUI::RestoreDefaults() {
    const std::int32_t strength = Model().defaults.vibrationStrength;
    const bool written = WithProfile([strength](ProfileRecord& record) {
        WithOledProfile(record, [strength](auto& p) {
            p.vibrationMode = kDefaultMode;
            std::ranges::fill(p.vibrationStrength, strength);
            p.countdownMinutes = kDefaultMinutes;
            p.countdownOn = 0;
            for (std::size_t i = 0; i < kDefaultFlags.size(); ++i) {
                using Flag = std::remove_reference_t<decltype(p.vibrationFlags[0])>;
                p.vibrationFlags[i] = static_cast<Flag>(kDefaultFlags[i]);
            }
        });
    });
    if (!written)
        return;
    // With countdownOn now 0, the refresh also stops a running timer and sets the time left from
    // the default 60 minutes. It comes before the requests, so the page already shows what is to
    // be sent.
    RefreshFromProfile();
    PostRequest(REQ_APPLY);
    RestartDebounce(Model().timers.oledSave);
}

void OledPageUI::RestartCountdownTimer() const {
    if (!mainWindow)
        return;
    const win::UINT_PTR id = Model().TimerId(Model().timers.oledCountdown);
    // Stopping the old timer first makes the next tick come a full period from now. The id must be
    // formed exactly as in KillCountdownTimer, or that call would not find this timer.
    win::KillTimer(mainWindow, id);
    win::SetTimer(mainWindow, id, kCountdownMs);
}

void OledPageUI::KillCountdownTimer() const {
    if (mainWindow)
        win::KillTimer(mainWindow, Model().TimerId(Model().timers.oledCountdown));
}

} // namespace velqor
