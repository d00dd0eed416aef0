#pragma once

// The button sub-page: the mouse's eighteen button slots with their labels and, for the open
// slot, the command panel whose function tabs (mouse, keyboard, shortcut, multimedia, macro)
// give the slot another assignment. Every choice edits a working copy of the slot's record and
// applies it at once: the record goes into the current profile and the button map to the mouse,
// unless the mouse would be left without a left click.

#include "model/FunctionCodes.h"
#include "model/KeyAssignment.h"
#include "model/MacroLibrary.h"
#include "model/WindowMessages.h"
#include "platform/hook/HookTable.h"
#include "settings/SubPageFrame.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace velqor {

namespace dui {
class CCheckBoxUI;
class CComboUI;
class CListUI;
class CContainerUI;
class CEditUI;
class COptionUI;
class CSliderUI;
class CTabLayoutUI;
} // namespace dui

inline constexpr int kKeySlots = static_cast<int>(kButtonCount);
inline constexpr int kFunctionTabs = 5;

class KeysPageUI : public SubPageUI {
public:
    KeysPageUI(SubPageKind kind, const ModelDescriptor& model);

    // The labels of all slots.
    void RefreshFromProfile() override;
    // Shows the assignment of button slot 0 .. 17 of the current profile.
    void RefreshKeyLabel(int slot);
    // After a change of the keyboard layout: the labels and the open slot's key name.
    void RefreshKeyNames();
    // Keeps the library and lists its directories again, in library order.
    void RefreshMacroDirectories(const MacroLibrary& library);
    // Gives every slot its default function and sends the button map.
    void RestoreDefaults() override;

    // Opens the command panel on slot 0 .. 17 with the slot's stored assignment.
    void SelectKey(int slot);
    // Closes the panel without applying.
    void CloseCommandPanel();
    // Shows function tab 0 .. 4 with the edited choice marked on it.
    void ShowFunctionTab(int tab);
    // Stores the edited assignment into the open slot and sends it; refused (with a warning)
    // when no slot would hold a left click.
    void ApplyKeyAssignment();
    // The macros of the directory (compared without regard to case) into the macro list.
    void RefreshMacroList(const QString& directory);
    // Selects the macro's directory and the macro itself, without applying anything.
    void SelectBoundMacro(int index);
    // A hooked key event while this page captures keys: the open slot gets the key.
    void CaptureKey(std::int32_t virtualKey);
    // Select the tab's 0-based row and scroll its list until the row is in view.
    void ScrollMouseOptionIntoView(int row);
    void ScrollShortcutOptionIntoView(int row);
    void ScrollMultimediaOptionIntoView(int row);

    // Calls f with the working copy of the open slot's record.
    template <class F>
    decltype(auto) Edited(F&& f) {
        return std::visit(std::forward<F>(f), editedKey_);
    }

    int currentSlot = -1;
    const hook::HookTable* hookTable = nullptr;
    CaptureFlags* captureFlags = nullptr;
    const MacroLibrary* macroList = nullptr;
    QStringList directoryNames;
    std::vector<int> macroRowIndexes; // per macro row, its index in macroList
    std::array<std::uint8_t, 4> modifierStates{};
    bool leftMacroChecked = false;

protected:
    void FindControls() override;
    void OnNotify(dui::TNotifyUI& msg) override;

private:
    struct SlotControls {
        dui::COptionUI* option = nullptr;
        dui::CControlUI* normal = nullptr;
        dui::CControlUI* highlighted = nullptr;
    };
    // A tab's option rows with their list.
    struct RowList {
        FunctionGroup group;
        std::vector<dui::COptionUI*> rows;
    };
    enum RowTab { MouseRows, ShortcutRows, MultimediaRows, kRowTabCount };

    void OnClick(dui::CControlUI* sender);
    void OnSelectChanged(dui::TNotifyUI& msg);
    void OnCheckClick(dui::CControlUI* sender);
    void OnHover(dui::CControlUI* sender, bool entered);
    void OnSlider(dui::CControlUI* sender, bool released);
    // The macro tab.
    void ShowBoundMacro();
    void ClearMacroPanel();
    bool IsMacroBound();
    void OnItemSelect(dui::TNotifyUI& msg);
    void ChooseMacro(int row);
    void CommitLoopCount();
    void FilterLoopCount();
    void OnLeftMacroCheck();
    void OnLeftMacroVibrationCheck();
    void ShowLeftMacroExtras();
    void ShowMacroColour();
    void PickMacroColour();
    void StartKeyCapture();
    void StopKeyCapture();
    void CommitFireInterval();
    void FilterFireInterval();
    // A row of a tab was chosen: the slot gets the row's code with a fresh record.
    void ChooseRow(FunctionGroup group, int row);
    void MarkRow(RowTab tab, int row, bool scroll);
    void DeselectAllRows();
    void ShowSlotPicture(int slot, bool highlighted);
    // Fire and easy-aim rows for the edited code (models with those controls).
    void HideParameterRows();
    void ShowParameterRows();
    void ShowParameterValues();
    void ClearCaptureFlags();
    std::uint8_t* KeyCaptureByte();
    bool KeepsLeftClick();
    std::uint8_t EditedCode();

    std::variant<KeyAssignment, KeyAssignmentXy> editedKey_;
    std::array<SlotControls, kKeySlots> slots_{};
    std::array<dui::COptionUI*, kFunctionTabs> functionTabs_{};
    std::array<RowList, kRowTabCount> rowLists_{};
    std::array<dui::CCheckBoxUI*, 4> modifierBoxes_{};
    std::array<dui::COptionUI*, 3> vibrationRows_{};
    dui::CControlUI* slotArea_ = nullptr;
    dui::CControlUI* slotColumn_ = nullptr;
    dui::CControlUI* commandPanel_ = nullptr;
    dui::CTabLayoutUI* tabs_ = nullptr;
    dui::CControlUI* applyButton_ = nullptr;
    dui::CControlUI* cancelButton_ = nullptr;
    dui::CControlUI* restoreButton_ = nullptr;
    dui::CEditUI* keyboardEdit_ = nullptr;
    dui::CControlUI* fireRow_ = nullptr;
    dui::CEditUI* fireEdit_ = nullptr;
    dui::CSliderUI* fireSlider_ = nullptr;
    dui::CControlUI* easyAimRow_ = nullptr;
    dui::CSliderUI* easyAimSlider_ = nullptr;
    dui::CComboUI* directoryCombo_ = nullptr;
    dui::CListUI* macroRows_ = nullptr;
    std::vector<dui::COptionUI*> repeatRows_;
    dui::CEditUI* loopEdit_ = nullptr;
    dui::CCheckBoxUI* leftMacroBox_ = nullptr;
    dui::CControlUI* leftMacroRow_ = nullptr;
    dui::CCheckBoxUI* leftMacroVibrationBox_ = nullptr;
    dui::CControlUI* colourButton_ = nullptr;
};

} // namespace velqor
