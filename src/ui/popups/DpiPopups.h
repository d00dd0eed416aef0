#pragma once

// The screen popups near the bottom-right corner: the DPI the mouse switched to (CDPIMsg, and
// CDPIXYMsg for separate X and Y), and the blinking low-battery warning (CLowPowerMsg).
// They stay on top, never take the focus and free themselves when their window ends.

#include "ui/popups/PopupWindow.h"

namespace velqor {

namespace dui {
class CLabelUI;
class CProgressUI;
} // namespace dui

class CDPIMsg : public PopupWindow {
public:
    CDPIMsg();
    // Shows the members in the controls (at once while the window is open).
    void Update();

    QString dpiText;
    QString deviceName;
    int progressMin = 0;
    int progressMax = 0;
    int progressValue = 0;

protected:
    void InitWindow() override;

private:
    dui::CControlUI* dpiLabel_ = nullptr;
    dui::CProgressUI* progressDpi_ = nullptr;
    dui::CControlUI* deviceLabel_ = nullptr;
};

class CDPIXYMsg : public PopupWindow {
public:
    CDPIXYMsg();
    void Update();

    QString dpiXText;
    QString dpiYText;
    QString deviceName;

protected:
    void InitWindow() override;

private:
    dui::CControlUI* dpiXLabel_ = nullptr;
    dui::CControlUI* dpiYLabel_ = nullptr;
    dui::CControlUI* deviceLabel_ = nullptr;
};

class CLowPowerMsg : public PopupWindow {
public:
    CLowPowerMsg();
    void Update();

    QString deviceName;

protected:
    void InitWindow() override;

private:
    dui::CControlUI* label_ = nullptr;
    dui::CControlUI* deviceLabel_ = nullptr;
};

// Creates a popup's window, owned by the main window, on top and without focus.
void OpenScreenPopup(PopupWindow& popup, dui::HWND mainWindow);

} // namespace velqor
