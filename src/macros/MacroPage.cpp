/*
 * Connects the macro page's controls to its operations and moves between directories, macros and
 * the editor. FindControls collects the control pointers, and OnNotify then sorts each
 * notification by type and sender to the click, selection, edit or capture code. Choosing a
 * directory rebuilds listedMacros, which maps visible rows to library records, and opening a row
 * loads its record into a working copy. Edits stay in that copy until saved, and the visibility of
 * the save bar is what marks them as unsaved.
 */
#include "macros/MacroPage.h"

#include "buttons/ProgramKeyboardLayout.h"
#include "platform/dui/Button.h"
#include "platform/dui/Edit.h"
#include "platform/dui/List.h"
#include "platform/dui/Menu.h"
#include "platform/dui/PaintManager.h"
#include "ui/controls/ListView.h"

#include <QCursor>

namespace velqor {

// The recorder is given the working copy, which is declared earlier in the class and so is already
// constructed. Rows use the skin with a random delay wherever the model's randomDelayMax is not 0.
MacroPageUI::MacroPageUI(SubPageKind kind, const ModelDescriptor& model)
    : SubPageUI(kind, model)
    , recorder_(model, edit, ProgramKeyboardLayout())
    , macroItemPrefix_(QStringLiteral("ms_%1_btn_macro_item_").arg(model.number))
    , actionRowSkin_(model.macroLimits.randomDelayMax != 0
                         ? QStringLiteral("keylistitem_randdelay.xml")
                         : QStringLiteral("keylistitem.xml")) {}

// Defined here because the header only forward-declares CMenuWnd, and destroying the popupMenu
// pointer needs the complete type.
MacroPageUI::~MacroPageUI() = default;

// The names must match those in the skin. The other methods test these pointers before use, so a
// control that was not found disables its own function only.
void MacroPageUI::FindControls() {
    dirMenuButton_ = FindNamed(QStringLiteral("btn_macro_dir_menu"));
    addDirButton_ = FindNamed(QStringLiteral("btn_add_macro_dir"));
    delDirButton_ = FindNamed(QStringLiteral("btn_del_macro_dir"));
    directoryCombo_ = FindNamed<dui::CComboUI>(QStringLiteral("combo_macro_dir"));
    importButton_ = FindNamed(QStringLiteral("btn_import_macro"));
    addMacroButton_ = FindNamed(QStringLiteral("btn_add_macro"));
    delMacroButton_ = FindNamed(QStringLiteral("btn_del_macro"));
    macroRows_ = FindNamed<CListViewUI>(QStringLiteral("macro_list"));
    actionRows_ = FindNamed<dui::CListUI>(QStringLiteral("list_macro_action"));
    recordBox_ = FindNamed<dui::CCheckBoxUI>(QStringLiteral("check_record"));
    // The order matters: the index in this array is cast to MacroDelayMode when an option is
    // selected.
    delayOptions_ = {FindNamed<dui::COptionUI>(QStringLiteral("record_delay_btn")),
                     FindNamed<dui::COptionUI>(QStringLiteral("default_delay_btn")),
                     FindNamed<dui::COptionUI>(QStringLiteral("no_delay_btn"))};
    defaultDelayEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("default_delay_edit"));
    moveUpButton_ = FindNamed(QStringLiteral("btn_move_up"));
    moveDownButton_ = FindNamed(QStringLiteral("btn_move_down"));
    deleteActionButton_ = FindNamed(QStringLiteral("btn_delete_action"));
    clearAllButton_ = FindNamed(QStringLiteral("btn_clear_all"));
    moveXEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("edit_x"));
    moveYEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("edit_y"));
    moveButton_ = FindNamed(QStringLiteral("btn_move"));
    detailTab_ = FindNamed<dui::CTabLayoutUI>(QStringLiteral("tab_edit_action"));
    actionKeyEdit_ = FindNamed<dui::CEditUI>(QStringLiteral("macro_action_edit"));
    keyDelayEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("macro_delay_edit"));
    mouseButtonCombo_ = FindNamed<dui::CComboUI>(QStringLiteral("macro_mouse_action_combo"));
    mouseDelayEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("macro_mouse_delay_edit"));
    detailXEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("mouse_move_edit_x_edit"));
    detailYEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("mouse_move_edit_y_edit"));
    moveDelayEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("macro_move_delay_edit"));
    saveBar_ = FindNamed(QStringLiteral("ver_save_macro"));
    saveButton_ = FindNamed(QStringLiteral("btn_save_macro"));
    cancelButton_ = FindNamed(QStringLiteral("btn_cancel_macro"));
    secondSaveButton_ = FindNamed(QStringLiteral("btn_save"));
    // In models without random delays these four stay null, and the edit handlers then match no
    // sender against them.
    if (Model().macroLimits.randomDelayMax != 0) {
        defaultRandomEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("default_randdelay_edit"));
        keyRandomEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("macro_randdelay_edit"));
        mouseRandomEdit_ =
            FindNamed<dui::CRichEditUI>(QStringLiteral("macro_mouse_randdelay_edit"));
        moveRandomEdit_ = FindNamed<dui::CRichEditUI>(QStringLiteral("move_randdelay_edit"));
    }
}

void MacroPageUI::OnNotify(dui::TNotifyUI& msg) {
    dui::CControlUI* sender = msg.pSender;
    if (!sender)
        return;
    const bool actionKeyEdit = actionKeyEdit_ && sender == actionKeyEdit_;
    if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CLICK)) {
        OnClick(sender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_CHECKCLICK)) {
        if (sender == recordBox_)
            OnRecordBoxClick();
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SETFOCUS)) {
        // Not while recording, because claiming the action-key byte clears every other capture
        // byte, the recording one included.
        if (actionKeyEdit && !IsRecording())
            StartActionKeyCapture();
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_KILLFOCUS)) {
        if (actionKeyEdit) {
            // The same condition protects the hooks: ReleaseHooks would remove them from under a
            // running recording.
            if (!IsRecording())
                StopActionKeyCapture();
        } else {
            OnKillFocus(sender);
        }
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_ITEMSELECT)) {
        OnItemSelect(msg);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_TEXTCHANGED)) {
        OnTextChanged(sender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_TIMER)) {
        if (msg.wParam == TIMER_MACRO_SCROLL && m_pManager && sender == m_pManager->GetRoot()) {
            // The timer is stopped on its first tick, so it scrolls once. The row shown is the one
            // before the insertion point: insertIndex 5 brings row 4 into view, and 0 scrolls
            // nothing.
            m_pManager->KillTimer(sender, TIMER_MACRO_SCROLL);
            if (edit.insertIndex >= 1 && actionRows_)
                actionRows_->EnsureVisible(edit.insertIndex - 1);
        }
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_RETURN)) {
        // In models that do not correct delay edits, Return commits nothing and the value waits
        // for the loss of focus. The action-key edit is left out because it holds a key, not a
        // number.
        if (Model().macroLimits.correctsDelayEdits && !actionKeyEdit)
            OnReturn(sender);
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_SELECTCHANGED)) {
        // The three options in the order of the delay modes.
        for (std::size_t mode = 0; mode < delayOptions_.size(); ++mode) {
            if (delayOptions_[mode] && sender == delayOptions_[mode])
                recorder_.delayMode = static_cast<MacroDelayMode>(mode);
        }
    } else if (dui::IsNotify(msg, dui::DUI_MSGTYPE_MOUSEENTER) ||
               dui::IsNotify(msg, dui::DUI_MSGTYPE_MOUSELEAVE)) {
        // The click that stops a recording is not recorded.
        if (IsRecording() && sender == recordBox_ && hookTable && hookTable->enablemousehook)
            hookTable->enablemousehook(dui::IsNotify(msg, dui::DUI_MSGTYPE_MOUSELEAVE) ? 1 : 0);
    }
}

void MacroPageUI::OnClick(dui::CControlUI* sender) {
    using Operation = void (MacroPageUI::*)();
    // Buttons that need no more than one call are handled by this table; those with arguments or a
    // follow-up come after it. A new simple button needs only a row here.
    const std::pair<dui::CControlUI*, Operation> buttons[] = {
        {addDirButton_, &MacroPageUI::AddMacroDirectory},
        {delDirButton_, &MacroPageUI::DeleteMacroDirectory},
        {importButton_, &MacroPageUI::ImportMacro},
        {addMacroButton_, &MacroPageUI::AddMacro},
        {delMacroButton_, &MacroPageUI::DeleteMacro},
        {moveUpButton_, &MacroPageUI::MoveActionUp},
        {moveDownButton_, &MacroPageUI::MoveActionDown},
        {deleteActionButton_, &MacroPageUI::DeleteAction},
        {clearAllButton_, &MacroPageUI::ClearAllActions},
        {moveButton_, &MacroPageUI::InsertMoveAction},
    };
    for (const auto& [button, operation] : buttons) {
        if (button && sender == button) {
            (this->*operation)();
            return;
        }
    }
    if (dirMenuButton_ && sender == dirMenuButton_) {
        OpenMenu(QStringLiteral("MS/MS_%1/macrodirmenu.xml").arg(Model().number), true);
    } else if ((saveButton_ && sender == saveButton_) ||
               (secondSaveButton_ && sender == secondSaveButton_)) {
        // A refused save keeps the edits and the bar.
        if (SaveEditedMacro())
            ShowSaveBar(false);
    } else if (cancelButton_ && sender == cancelButton_) {
        // Loading the library record again discards the edits, which works because the working
        // copy reaches the library only on a save.
        LoadMacroIntoEditor(currentMacro);
        ShowSaveBar(false);
    } else if (macroRows_) {
        const int rows = macroRows_->GetCount();
        for (int i = 0; i < rows; ++i) {
            // A macro row's button is known only by its name, the prefix plus the row number: for
            // model 3, row 2 it is "ms_3_btn_macro_item_2". The names must therefore stay numbered
            // from 0 without gaps when rows are added or removed.
            if (sender->GetName() == macroItemPrefix_ + QString::number(i)) {
                OpenMenu(QStringLiteral("MS/MS_%1/macronamemenu.xml").arg(Model().number), false);
                return;
            }
        }
    }
}

void MacroPageUI::OnItemSelect(dui::TNotifyUI& msg) {
    // For this notification wParam carries the index of the chosen item, and the sender decides
    // which list it belongs to.
    const int item = static_cast<int>(msg.wParam);
    if (directoryCombo_ && msg.pSender == directoryCombo_)
        ChooseDirectory(item);
    else if (macroRows_ && msg.pSender == macroRows_)
        OpenMacroRow(item);
    else if (actionRows_ && msg.pSender == actionRows_)
        SelectActionRow(item);
    else if (mouseButtonCombo_ && msg.pSender == mouseButtonCombo_)
        ChooseMouseButton(item);
}

// Resets only what the page shows; the records in the library are not touched.
void MacroPageUI::ClearDirectories() {
    directoryNames.clear();
    currentDirectory = -1;
    if (directoryCombo_)
        directoryCombo_->RemoveAll();
    EmptyMacroList();
    CloseEditor();
}

void MacroPageUI::AddDirectoryComboItem(const QString& name) {
    if (!directoryCombo_)
        return;
    auto* item = new dui::CListLabelElementUI;
    item->SetText(name);
    item->SetFixedHeight(30);
    item->SetToolTip(name);
    directoryCombo_->Add(item);
}

// An index out of range leaves the page as it was. Otherwise the library is scanned in order and
// the matching macros become rows: if they are records 1, 4 and 7, listedMacros holds those three
// and row 2 stands for record 7.
void MacroPageUI::ChooseDirectory(int index) {
    if (index < 0 || index >= directoryNames.size())
        return;
    currentDirectory = index;
    const std::u16string name = directoryNames[index].toStdU16String();
    // The old rows must go before the scan, since the size of listedMacros supplies the new row
    // numbers.
    EmptyMacroList();
    CloseEditor();
    if (macroList) {
        for (std::size_t i = 0; i < macroList->size(); ++i) {
            const MacroEntry& entry = *(*macroList)[i];
            // Directory records share the library with macros, so they are skipped. Names are
            // compared without regard to case, in line with the name dialog's checks.
            if (!entry.IsMacroRecord() || !EqualsIgnoringCase(entry.Directory(), name))
                continue;
            listedMacros.push_back(static_cast<int>(i));
            AddMacroListItem(QString::fromStdU16String(std::u16string(entry.Name())),
                             static_cast<int>(listedMacros.size()) - 1);
        }
    }
    currentMacro = -1;
    if (directoryCombo_)
        directoryCombo_->SetToolTip(directoryNames[index]);
}

void MacroPageUI::OpenMacroRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= listedMacros.size())
        return;
    if (macroRows_) {
        macroRows_->SelectItem(row, false, false);
        macroRows_->SelectRow(row);
    }
    // From here on the macro is known by its library index, not its row; the two differ as soon as
    // other records lie between.
    currentMacro = listedMacros[static_cast<std::size_t>(row)];
    LoadMacroIntoEditor(currentMacro);
}

// Both are emptied together because a row number is used directly as an index into listedMacros.
void MacroPageUI::EmptyMacroList() {
    listedMacros.clear();
    if (macroRows_)
        macroRows_->RemoveAll();
}

void MacroPageUI::CloseEditor() {
    // Dropped along with the index, so that the page keeps no pointer to a record that may no
    // longer be the one shown.
    openMacro = nullptr;
    currentMacro = -1;
    ClearWorkingCopy(edit);
    if (actionRows_)
        actionRows_->RemoveAll();
    if (detailTab_)
        detailTab_->SetVisible(false);
}

// There is no separate flag: whoever changes the working copy has to call ShowSaveBar(true), or
// the change goes unnoticed here. Without a save bar the answer is false.
bool MacroPageUI::HasUnsavedEdits() const {
    return saveBar_ && saveBar_->IsVisible();
}

void MacroPageUI::ShowSaveBar(bool shown) {
    if (saveBar_)
        saveBar_->SetVisible(shown);
}

void MacroPageUI::OpenMenu(const QString& skin, bool resize) {
    // The old menu is destroyed before the new one is built. Assigning alone would construct the
    // new menu while the old one still existed.
    popupMenu.reset();
    popupMenu = std::make_unique<dui::CMenuWnd>();
    popupMenu->Init(nullptr, skin, QCursor::pos(), m_pManager);
    if (resize)
        popupMenu->ResizeMenu();
}

// The offset is turned into the model's own message number, so pages of different models do not
// mix. Posting queues the message, and the caller does not wait for it to be handled.
void MacroPageUI::PostLibraryChange(int offset) const {
    if (mainWindow)
        win::PostMessage(mainWindow, Model().MessageId(offset), 0, 0);
}

// Hands over the entire library, not just the current macro, so one call covers changes to several
// records.
void MacroPageUI::SaveLibrary() const {
    if (macroList)
        SaveMacroData(Model(), dataFolder, *macroList);
}

} // namespace velqor
