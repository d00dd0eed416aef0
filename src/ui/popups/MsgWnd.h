#pragma once

// The modal confirmation box: a title key, a message key, OK (result 1) and Cancel (0).

#include "ui/popups/PopupWindow.h"

namespace velqor {

class CMsgWnd : public PopupWindow {
public:
    CMsgWnd(QString titleKey, QString messageKey);

    QString titleKey;
    QString messageKey;

protected:
    void InitWindow() override;
    void OnClick(dui::TNotifyUI& msg) override;
};

// Runs a box with the title "warning_title_text" over owner; true when OK was chosen.
bool ShowMsgWnd(dui::HWND owner, const QString& messageKey);

} // namespace velqor
