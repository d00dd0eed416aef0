#pragma once

// The macro sub-page: the model's macro library as a combo of directories and a list of the
// chosen directory's macros, and for the macro open in it an editor: its actions as rows with a
// detail panel for the selected one, recording through the input hooks, mouse moves, and an
// unsaved-changes bar whose Save writes the working copy back into the library.

#include "macros/MacroRecorder.h"
#include "model/MacroLibrary.h"
#include "model/MacroRecords.h"
#include "model/MacroWorkingCopy.h"
#include "model/WindowMessages.h"
#include "platform/hook/HookTable.h"
#include "settings/SubPageFrame.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace velqor {

class CListViewUI;
namespace dui {
class CCheckBoxUI;
class CComboUI;
class CEditUI;
class CListUI;
class CMenuWnd;
class COptionUI;
class CRichEditUI;
class CTabLayoutUI;
} // namespace dui

inline constexpr int kMacroActionLimit = static_cast<int>(kMacroActionCount);
// The page's bytes in CaptureFlags, after the button page's key capture.
inline constexpr int kRecordingByte = 1;
inline constexpr int kActionKeyByte = 2;
// The control timer that scrolls an inserted action into view.
inline constexpr unsigned TIMER_MACRO_SCROLL = 6;

class MacroPageUI : public SubPageUI {
public:
    MacroPageUI(SubPageKind kind, const ModelDescriptor& model);
    ~MacroPageUI() override;

    // The library's directories, from the device page's load step.
    void ClearDirectories();
    void AddDirectoryComboItem(const QString& name);

    // Directories.
    void AddMacroDirectory();
    void DeleteMacroDirectory();
    void RenameMacroDirectory();
    // Macros of the current directory.
    void AddMacro();
    void DeleteMacro();
    void RenameMacro();
    void AddMacroListItem(const QString& name, int row);
    // Exchange files.
    void ImportMacro();
    void ExportMacroDirectory();
    void ImportMacroDirectory();

    // The editor: library record index (-1: none) into the working copy, and back.
    void LoadMacroIntoEditor(int index);
    void RebuildActionList();
    // The steps' key names again, after the desktop's keyboard layout changed.
    void RefreshKeyNames();
    void InsertMoveAction();
    void MoveActionUp();
    void MoveActionDown();
    void DeleteAction();
    void ClearAllActions();
    void ApplyMoveActionXY(int x, int y);
    // A hooked key while the action-key edit captures: the selected action takes the key.
    void CaptureActionKey(std::int32_t virtualKey);
    std::int32_t EstimateMacroUnits() const;
    // Writes the working copy into the open record; false when nothing was saved.
    bool SaveEditedMacro();

    // Recording through the hooks.
    void StartRecording();
    void StopRecording();
    void RecordInputEvent(win::WPARAM message, win::LPARAM flag);

    // Whether the working copy holds edits that are not saved.
    bool HasUnsavedEdits() const;
    bool IsRecording() const { return recorder_.IsRecording(); }

    const hook::HookTable* hookTable = nullptr;
    CaptureFlags* captureFlags = nullptr;
    MacroLibrary* macroList = nullptr;
    std::filesystem::path dataFolder;
    // The library record whose steps the editor shows; null while none is open.
    MacroEntry* openMacro = nullptr;
    QStringList directoryNames;    // one per directory record, in library order
    std::vector<int> listedMacros; // per macro row, its index in macroList
    int currentDirectory = -1;
    int currentMacro = -1;

    // The open macro's steps as edited, with the selection and the insertion point.
    MacroWorkingCopy edit;
    std::uint16_t defaultDelay = 10;
    std::uint8_t randomDelayDefault = 0;
    // The last popup menu the page opened; one at a time.
    std::unique_ptr<dui::CMenuWnd> popupMenu;

protected:
    void FindControls() override;
    void OnNotify(dui::TNotifyUI& msg) override;

private:
    void OnClick(dui::CControlUI* sender);
    void OnItemSelect(dui::TNotifyUI& msg);
    void OnRecordBoxClick();
    void ChooseDirectory(int index);
    void OpenMacroRow(int row);
    void ShowSaveBar(bool shown);
    void OpenMenu(const QString& skin, bool resize);
    // No macro open: the action list emptied and the detail panel hidden.
    void CloseEditor();
    void EmptyMacroList();
    // Posts WM_MACRO_CHANGED or WM_MACRO_LIST_CHANGED.
    void PostLibraryChange(int offset) const;
    void SaveLibrary() const;

    // Rows of the action list.
    dui::CControlUI* NewActionRow();
    void FillActionRow(int row);
    void SetRowNumber(int row);
    // After one step was inserted: its row added, the rows after it renumbered, selected.
    void ShowInsertedAction();
    void SelectNewestAction();
    void RedrawSwappedRows(int a, int b);
    void SelectActionRow(int row);
    void ShowActionDetail(const MacroActionXy& action);
    void ChooseMouseButton(int item);
    bool SelectedIsRow() const;
    MacroActionXy* SelectedAction();

    // Edits.
    void OnTextChanged(dui::CControlUI* sender);
    void OnKillFocus(dui::CControlUI* sender);
    void OnReturn(dui::CControlUI* sender);
    void CommitEdit(dui::CControlUI* sender);
    void CommitActionDelay(dui::CRichEditUI* edit, bool onlyListedRow);
    void CommitRandomDelay(dui::CRichEditUI* edit);
    void CommitDefaultDelay();
    void StartActionKeyCapture();
    void StopActionKeyCapture();
    // The page's byte (of its three in CaptureFlags) set after all 60 were cleared.
    void ClaimCaptureByte(int byte);
    // The byte cleared and both hooks removed.
    void ReleaseHooks(int byte);
    std::uint16_t ReadDefaultDelay();

    // Directories and macros.
    QString DefaultDirectoryName() const;
    MacroEntry& AppendRecord(const QString& directory, const QString& name, bool isDirectory);
    // A new last directory into the combo and the names, chosen.
    void ChooseNewDirectory(const QString& name);
    void RemoveDirectoryItem(int index);
    void RenumberMacroRows(int from);

    dui::CControlUI* dirMenuButton_ = nullptr;
    dui::CControlUI* addDirButton_ = nullptr;
    dui::CControlUI* delDirButton_ = nullptr;
    dui::CComboUI* directoryCombo_ = nullptr;
    dui::CControlUI* importButton_ = nullptr;
    dui::CControlUI* addMacroButton_ = nullptr;
    dui::CControlUI* delMacroButton_ = nullptr;
    CListViewUI* macroRows_ = nullptr;
    dui::CListUI* actionRows_ = nullptr;
    dui::CCheckBoxUI* recordBox_ = nullptr;
    std::array<dui::COptionUI*, 3> delayOptions_{};
    dui::CRichEditUI* defaultDelayEdit_ = nullptr;
    dui::CControlUI* moveUpButton_ = nullptr;
    dui::CControlUI* moveDownButton_ = nullptr;
    dui::CControlUI* deleteActionButton_ = nullptr;
    dui::CControlUI* clearAllButton_ = nullptr;
    dui::CRichEditUI* moveXEdit_ = nullptr;
    dui::CRichEditUI* moveYEdit_ = nullptr;
    dui::CControlUI* moveButton_ = nullptr;
    dui::CTabLayoutUI* detailTab_ = nullptr;
    dui::CEditUI* actionKeyEdit_ = nullptr;
    dui::CRichEditUI* keyDelayEdit_ = nullptr;
    dui::CComboUI* mouseButtonCombo_ = nullptr;
    dui::CRichEditUI* mouseDelayEdit_ = nullptr;
    dui::CRichEditUI* detailXEdit_ = nullptr;
    dui::CRichEditUI* detailYEdit_ = nullptr;
    dui::CRichEditUI* moveDelayEdit_ = nullptr;
    dui::CControlUI* saveBar_ = nullptr;
    dui::CControlUI* saveButton_ = nullptr;
    dui::CControlUI* cancelButton_ = nullptr;
    dui::CControlUI* secondSaveButton_ = nullptr;
    dui::CRichEditUI* defaultRandomEdit_ = nullptr;
    dui::CRichEditUI* keyRandomEdit_ = nullptr;
    dui::CRichEditUI* mouseRandomEdit_ = nullptr;
    dui::CRichEditUI* moveRandomEdit_ = nullptr;
    MacroRecorder recorder_;
    QString macroItemPrefix_;
    QString actionRowSkin_;
};

} // namespace velqor
