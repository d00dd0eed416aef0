#pragma once

// The settings panel: ten language options, three switches, the version and a back button.
// Every change is posted to the main window at once; a language also takes effect here.

#include "ui/popups/PopupWindow.h"

namespace velqor {

class CAboutWnd : public PopupWindow {
public:
    CAboutWnd();

    int lanId = 0;
    int startup = 0;
    int feedback = 0;
    int lowPower = 0;
    dui::HWND mainWindow = nullptr;

    // "%d.%d.%d.%d" of the program's version.
    static QString VersionText();

protected:
    void InitWindow() override;
    void Notify(dui::TNotifyUI& msg) override;
};

} // namespace velqor
