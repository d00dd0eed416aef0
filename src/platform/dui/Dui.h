#pragma once

// The whole UI layer in one include: windowless controls in a tree per window, skins built from
// XML under res/ (vocabulary in res/SKINS.md), notifications, windows, menus and the tray icon.
//
//   class CMsgWnd : public velqor::dui::WindowImplBase {
//       QString GetSkinFile() const override { return "msg.xml"; }
//       void InitWindow() override { m_pm.FindControl("warning")->SetText(messageKey); }
//       void OnClick(velqor::dui::TNotifyUI& msg) override { Close(msg.pSender->GetName() ==
//       "btn_ok"); }
//   };
//   CMsgWnd box;
//   box.Create(owner, {}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 800);
//   box.CenterWindow();
//   const UINT result = box.ShowModal();

#include "platform/dui/Button.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Container.h"
#include "platform/dui/Control.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/Edit.h"
#include "platform/dui/Label.h"
#include "platform/dui/List.h"
#include "platform/dui/Markup.h"
#include "platform/dui/Menu.h"
#include "platform/dui/NotifyPump.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/Render.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "platform/dui/TrayIcon.h"
#include "platform/dui/Types.h"
#include "platform/dui/Window.h"
