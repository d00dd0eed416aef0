/*
 * Fills and places three small popups. In each, InitWindow finds the controls, copies the public
 * members into them through Update and then moves the window to the corner. Members set before the
 * window is created show from the start; a later change needs another call to Update.
 */
#include "ui/popups/DpiPopups.h"

#include "platform/dui/Slider.h"

namespace velqor {

namespace {
constexpr int kDpiWidth = 236;
constexpr int kLowPowerWidth = 200;
constexpr int kPopupHeight = 120;

void SetLabel(dui::CControlUI* control, const QString& text) {
    if (control)
        control->SetText(text);
}
} // namespace

// The 800 by 800 size is provisional: InitWindow sets the real one.
void OpenScreenPopup(PopupWindow& popup, dui::HWND mainWindow) {
    popup.Create(mainWindow, QString(), dui::WS_POPUP | dui::WS_VISIBLE,
                 dui::WS_EX_TOOLWINDOW | dui::WS_EX_TOPMOST, 0, 0, 800, 800);
}

// The true makes the object delete itself when its window ends, so it must come from new.
CDPIMsg::CDPIMsg()
    : PopupWindow(QStringLiteral("DPIWnd"), QStringLiteral("DPImsg.xml"), true) {}

void CDPIMsg::InitWindow() {
    dpiLabel_ = m_pm.FindControl(QStringLiteral("dpi_label"));
    // Without its main label the popup is neither filled nor placed.
    if (!dpiLabel_)
        return;
    progressDpi_ = Find<dui::CProgressUI>(QStringLiteral("progress_dpi"));
    deviceLabel_ = m_pm.FindControl(QStringLiteral("device_label"));
    Update();
    PlaceAtWorkAreaCorner(kDpiWidth, kPopupHeight);
}

void CDPIMsg::Update() {
    SetLabel(dpiLabel_, dpiText);
    SetLabel(deviceLabel_, deviceName);
    if (progressDpi_) {
        // The range goes in before the value, so that the value is set against the new limits.
        progressDpi_->SetMinValue(progressMin);
        progressDpi_->SetMaxValue(progressMax);
        progressDpi_->SetValue(progressValue);
    }
}

CDPIXYMsg::CDPIXYMsg()
    : PopupWindow(QStringLiteral("DPIXYWnd"), QStringLiteral("DPIxymsg.xml"), true) {}

void CDPIXYMsg::InitWindow() {
    dpiXLabel_ = m_pm.FindControl(QStringLiteral("dpi_x_label"));
    dpiYLabel_ = m_pm.FindControl(QStringLiteral("dpi_y_label"));
    // Both axes are needed; one missing label stops the setup.
    if (!dpiXLabel_ || !dpiYLabel_)
        return;
    deviceLabel_ = m_pm.FindControl(QStringLiteral("device_label"));
    Update();
    PlaceAtWorkAreaCorner(kDpiWidth, kPopupHeight);
}

void CDPIXYMsg::Update() {
    SetLabel(dpiXLabel_, dpiXText);
    SetLabel(dpiYLabel_, dpiYText);
    SetLabel(deviceLabel_, deviceName);
}

CLowPowerMsg::CLowPowerMsg()
    : PopupWindow(QStringLiteral("LowPower"), QStringLiteral("lowpowermsg.xml"), true) {}

void CLowPowerMsg::InitWindow() {
    label_ = m_pm.FindControl(QStringLiteral("label"));
    if (!label_)
        return;
    deviceLabel_ = m_pm.FindControl(QStringLiteral("device_label"));
    Update();
    PlaceAtWorkAreaCorner(kLowPowerWidth, kPopupHeight);
}

// Writes the device name alone; the warning's own text is left as the skin has it.
void CLowPowerMsg::Update() {
    SetLabel(deviceLabel_, deviceName);
}

} // namespace velqor
