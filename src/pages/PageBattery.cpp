// The page's battery and charging view, and the low-battery blink.

#include "link/DeviceLink.h"
#include "pages/PageHost.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "ui/image/TintBitmap.h"
#include "ui/popups/DpiPopups.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace velqor {

namespace {

constexpr win::UINT kChargingSweepMs = 30;
constexpr win::UINT kChargingFadeMs = 30;
// Each tick flips the popup, so it is up for two seconds and away for two.
constexpr win::UINT kLowBatteryBlinkMs = 2000;
// With a step of 2 every 30 ms the fade needs 128 ticks from 0 to 255, about 3.8 seconds each way.
constexpr int kFadeMax = 255;
// Values 0, 2, ... 100 make 51 ticks, so one sweep takes about 1.5 seconds.
constexpr int kSweepStep = 2;
constexpr int kSweepMax = 100;
constexpr int kChargingPictureSize = 44;

void ShowPercent(dui::CProgressUI* bar, dui::CControlUI* label, std::int32_t percent) {
    if (bar)
        bar->SetValue(percent);
    if (label) {
        // The percentage is literal text and must not be looked up as a language resource.
        label->SetResourceText(false);
        label->SetText(QStringLiteral("%1%").arg(percent));
    }
}

} // namespace

// Prepares the picture that StepChargingFade tints, in ARGB32 whichever format the skin uses. It
// reads the control's background, so it has to run after FindControls and before the fade replaces
// that background with its own image.
void PageHost::LoadChargingBitmap() {
    if (!controlCharging_)
        return;
    const QString path =
        dui::CResourceManager::GetInstance().ResolvePath(controlCharging_->GetBkImage());
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        chargingBitmap_ = QImage(path).convertToFormat(QImage::Format_ARGB32);
        return;
    }
    QSvgRenderer svg(path);
    // An unreadable SVG leaves chargingBitmap_ as it was; while that is null, StepChargingFade
    // draws nothing.
    if (!svg.isValid())
        return;
    chargingBitmap_ = QImage(kChargingPictureSize, kChargingPictureSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the SVG is painted over it.
    chargingBitmap_.fill(Qt::transparent);
    QPainter painter(&chargingBitmap_);
    svg.render(&painter);
}

// Stores the level before showing it: the controls may not exist yet, and ShowLinkView calls this
// again with the stored value once they do.
void PageHost::ShowBatteryLevel(std::int32_t percent) {
    linkView_.batteryPercent = percent;
    ShowPercent(progressPower_, labelPower_, percent);
    ShowPercent(progressVerPower_, labelVerPower_, percent);
}

// False as well when the page is not built or has no window, which makes the animation pause in
// those cases.
bool PageHost::ChargingViewOnScreen() const {
    const QWidget* window = paintManager ? paintManager->GetHostWidget() : nullptr;
    return horCharging_ && horCharging_->IsVisible() && window && window->isVisible();
}

// Stops both animation timers to save work while nobody sees them. chargingShown_ stays set, and
// chargingPaused_ records that ResumeChargingAnimation has something to restart.
void PageHost::PauseChargingIfHidden() {
    if (ChargingViewOnScreen())
        return;
    win::KillTimer(mainWindow, model_.TimerId(page_timer::TIMER_CHARGING_ANIMATION));
    win::KillTimer(mainWindow, model_.TimerId(model_.timers.chargingFade));
    chargingPaused_ = true;
}

void PageHost::ResumeChargingAnimation() {
    if (!chargingShown_ || !chargingPaused_)
        return;
    // Cleared before the final check, which sets it again and stops the timers if the view is
    // still hidden.
    chargingPaused_ = false;
    win::SetTimer(mainWindow, model_.TimerId(page_timer::TIMER_CHARGING_ANIMATION),
                  kChargingSweepMs);
    win::SetTimer(mainWindow, model_.TimerId(model_.timers.chargingFade), kChargingFadeMs);
    PauseChargingIfHidden();
}

void PageHost::ShowChargingView() {
    // A repeated charging report must not restart the fade from dark; it only checks whether the
    // view can still be seen.
    if (chargingShown_) {
        PauseChargingIfHidden();
        return;
    }
    if (horCharging_)
        horCharging_->SetVisible(true);
    if (horPower_)
        horPower_->SetVisible(false);
    chargingShown_ = true;
    linkView_.chargingShown = true;
    // The fade starts dark and rising, in green. Only the fade timer is started here; the sweep
    // timer is not.
    fadeFalling_ = false;
    fadeStep_ = 2;
    fadeLevel_ = 0;
    fadeColor_ = {0, kFadeMax, 0};
    win::SetTimer(mainWindow, model_.TimerId(model_.timers.chargingFade), kChargingFadeMs);
}

void PageHost::HideChargingView() {
    win::KillTimer(mainWindow, model_.TimerId(page_timer::TIMER_CHARGING_ANIMATION));
    if (horCharging_)
        horCharging_->SetVisible(false);
    if (horPower_)
        horPower_->SetVisible(true);
    chargingShown_ = false;
    linkView_.chargingShown = false;
    // Nothing is left to resume, so a later ResumeChargingAnimation must not start the timers.
    chargingPaused_ = false;
    win::KillTimer(mainWindow, model_.TimerId(model_.timers.chargingFade));
}

void PageHost::ResetChargingSweep() {
    sweepValue_ = 0;
}

void PageHost::StepChargingSweep() {
    if (progressPower_)
        progressPower_->SetValue(sweepValue_);
    // The label is blanked because the moving bar no longer stands for a percentage.
    if (labelPower_)
        labelPower_->SetText(QString());
    sweepValue_ += kSweepStep;
    // The value 100 is still shown; the next one, 102, wraps to 0.
    if (sweepValue_ > kSweepMax)
        sweepValue_ = 0;
}

void PageHost::StepChargingFade() {
    if (fadeFalling_) {
        fadeLevel_ -= fadeStep_;
        // Falling from 255 in steps of 2 passes 1 and reaches -1, which is clamped to 0 before the
        // direction turns.
        if (fadeLevel_ <= 0) {
            fadeLevel_ = 0;
            fadeFalling_ = false;
        }
    } else {
        fadeLevel_ += fadeStep_;
        if (fadeLevel_ >= kFadeMax) {
            fadeLevel_ = kFadeMax;
            fadeFalling_ = true;
        }
    }
    const int a = fadeLevel_;
    // The fade lies in the brightness, not in the alpha, which stays at 255. At level 128 the
    // green {0, 255, 0} becomes (0, 128, 0).
    const QRgb colour = qRgba(a * fadeColor_[0] / kFadeMax, a * fadeColor_[1] / kFadeMax,
                              a * fadeColor_[2] / kFadeMax, kFadeMax);
    if (chargingBitmap_.isNull())
        return;
    TintBitmap(chargingBitmap_, colour);
    const QString name = ModelText(model_.controlPrefix) + QStringLiteral("preview_charging");
    // The image of the previous step is removed first, as each step registers its picture under
    // the same name.
    dui::CPaintManagerUI::RemoveImage(name);
    dui::CPaintManagerUI::AddImage(name, chargingBitmap_);
    if (controlCharging_) {
        controlCharging_->SetBkImage(name);
        controlCharging_->Invalidate();
    }
}

void PageHost::StartLowBatteryBlink() {
    // Repeated low-battery reports must not restart the timer, or frequent ones could keep it from
    // ever firing. BlinkLowBattery clears the flag when it stops.
    if (blinkArmed_)
        return;
    blinkArmed_ = true;
    win::SetTimer(mainWindow, model_.TimerId(page_timer::TIMER_LOW_BATTERY_BLINK),
                  kLowBatteryBlinkMs);
}

// Runs on each blink tick and opens or closes the popup by turns, with the phase kept in the
// session's blinkShown. It ends its own timer once the battery recovers, the last link drops or
// the warning is switched off.
void PageHost::BlinkLowBattery() {
    const win::UINT_PTR id = model_.TimerId(page_timer::TIMER_LOW_BATTERY_BLINK);
    bool low = false;
    bool shown = false;
    if (link_) {
        const auto s = link_->Session().Lock();
        low = s->battery.lowBattery && s->links.anyLinkUp != 0;
        shown = s->battery.blinkShown;
    }
    // Without a link low stays false, so this return also guarantees that link_ is set for the
    // last line of the method.
    if (!low || lowPowerEnabled == 0) {
        if (lowPowerPopup_)
            std::exchange(lowPowerPopup_, nullptr)->Close(0);
        win::KillTimer(mainWindow, id);
        blinkArmed_ = false;
        return;
    }
    const QString name = ModelText(model_.displayName);
    if (!shown) {
        if (lowPowerPopup_) {
            lowPowerPopup_->deviceName = name;
            lowPowerPopup_->Update();
        } else {
            auto* popup = new CLowPowerMsg;
            popup->deviceName = name;
            HoldUntilEnd(lowPowerPopup_, popup);
            OpenScreenPopup(*popup, mainWindow);
        }
    } else if (lowPowerPopup_) {
        std::exchange(lowPowerPopup_, nullptr)->Close(0);
    }
    // The lock is taken anew for this one write, so it is not held while popups open or close.
    link_->Session().Lock()->battery.blinkShown = !shown;
}

} // namespace velqor
