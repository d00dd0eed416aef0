#pragma once

// CMenuWnd: a popup menu built from a menu skin
//   <Menu width="200"> <MenuElement name="exit" textkey="exit_text" icon="icons/exit.svg"/> </Menu>
// A click on an item posts WM_MENU_COMMAND to the window of the manager given to Init, with
// wParam = a MenuCmd allocated on the heap; the receiver owns it (AdoptMenuCommand or
// CPaintManagerUI::DeletePtr). The caller owns the CMenuWnd object; the menu window ends by
// itself after a choice or an outside click, and deleting the object closes an open menu.

#include "platform/dui/Button.h"
#include "platform/dui/Container.h"
#include "platform/dui/Window.h"

#include <memory>

namespace velqor::dui {

struct MenuCmd {
    QString szName;
    QString szUserData;
    QString szText;
    bool bChecked = false;
};

// Takes ownership of the record carried by WM_MENU_COMMAND (null for a null wParam).
std::unique_ptr<MenuCmd> AdoptMenuCommand(WPARAM wParam);

enum MenuAlignment : DWORD {
    eMenuAlignment_Left = 1 << 1,
    eMenuAlignment_Top = 1 << 2,
    eMenuAlignment_Right = 1 << 3,
    eMenuAlignment_Bottom = 1 << 4,
};

class CMenuUI : public CVerticalLayoutUI {
public:
    CMenuUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
};

class CMenuElementUI : public CButtonUI {
public:
    CMenuElementUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    bool GetChecked() const { return m_checked; }
    void SetChecked(bool on);
    bool ApplyAttribute(const QString& name, const QString& value) override;

protected:
    void PaintStatusImage(QPainter& painter) override;

private:
    QString m_icon;
    bool m_checked = false;
};

class CMenuWnd : public WindowImplBase {
public:
    CMenuWnd();
    ~CMenuWnd() override;

    // Builds the menu from xml (a skin file or XML text) and shows it at point (screen
    // coordinates) aligned by the alignment bits. owner and checkMap are accepted for the
    // callers' sake; item check states come from the skin.
    void Init(CMenuElementUI* owner, const QString& xml, QPoint point, CPaintManagerUI* mainManager,
              void* checkMap = nullptr, DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top);
    // Fits the window to its items and places it on the screen.
    void ResizeMenu();
    bool IsOpen() const { return GetHWND() != nullptr; }

    CControlUI* CreateControl(const QString& className) override;

protected:
    QString GetWindowClassName() const override;
    QString GetSkinFile() const override { return m_xml; }
    void Notify(TNotifyUI& msg) override;

private:
    QString m_xml;
    QPoint m_point;
    DWORD m_alignment = eMenuAlignment_Left | eMenuAlignment_Top;
    HWND m_receiver = nullptr;
};

} // namespace velqor::dui
