// The macro page's directories and the macros of the current directory: adding, deleting and
// renaming them, each change saved to "macro.data" at once and announced to the device page.

#include "macros/MacroNameDialog.h"
#include "macros/MacroPage.h"
#include "platform/dui/List.h"
#include "platform/dui/ResourceManager.h"
#include "ui/controls/ListView.h"
#include "ui/popups/MsgWnd.h"

namespace velqor {

namespace {

QString Text(const char* key) {
    return dui::CResourceManager::GetInstance().GetText(QLatin1String(key));
}

// Joins base and number with an underscore: "Macro" and 3 give "Macro_3".
QString Numbered(const QString& base, qsizetype number) {
    return QStringLiteral("%1_%2").arg(base).arg(number);
}

QString Unique(const QString& candidate, const std::function<bool(std::u16string_view)>& taken) {
    return QString::fromStdU16String(
        MakeUniqueName(candidate.toStdU16String(), kMacroNameUnits - 1, taken));
}

// Nothing counts as taken here, because this name is for the first macro of a directory that has
// just been made.
QString FirstMacroName() {
    return Unique(Numbered(Text("macro_19_text"), 1), [](std::u16string_view) { return false; });
}

} // namespace

// The count only gives a first guess. With directories 1 to 4 and number 2 deleted, three are left
// and the guess is 4 again, which is still in use, so the library is asked about each candidate.
// Without a library no name is taken.
QString MacroPageUI::DefaultDirectoryName() const {
    const MacroLibrary* library = macroList;
    return Unique(Numbered(Text("macro_1_text"), directoryNames.size() + 1),
                  [library](std::u16string_view name) {
                      return library && MacroDirectoryExists(*library, name);
                  });
}

// The record goes to the end of the library, and callers rely on that when they store size() - 1
// as its index. The returned reference stays good when the library grows, since the entry itself
// is held by a unique_ptr. macroList must not be null.
MacroEntry& MacroPageUI::AppendRecord(const QString& directory, const QString& name,
                                      bool isDirectory) {
    auto entry = std::make_unique<MacroEntry>(Model());
    entry->SetDirectory(directory.toStdU16String());
    entry->SetName(name.toStdU16String());
    entry->IsDirectory() = isDirectory ? 1 : 0;
    macroList->push_back(std::move(entry));
    return *macroList->back();
}

// The name list and the combo grow together, so one index serves both; here it is the last one.
void MacroPageUI::ChooseNewDirectory(const QString& name) {
    directoryNames << name;
    AddDirectoryComboItem(name);
    const int last = static_cast<int>(directoryNames.size()) - 1;
    if (directoryCombo_)
        directoryCombo_->SelectItem(last, false, false);
    ChooseDirectory(last);
}

// The row number becomes part of the control's name, which is why RenumberMacroRows has to run
// when a row above is deleted.
void MacroPageUI::AddMacroListItem(const QString& name, int row) {
    if (!macroRows_)
        return;
    CListItemUI* item =
        CreateNamedListItem(m_pManager, name, macroItemPrefix_ + QString::number(row));
    if (!item)
        return;
    item->SetToolTip(name);
    macroRows_->Add(item);
}

// A directory is stored as a record of its own with an empty name, followed by its first macro.
// The directory is chosen while it still has no macro, so the macro's index and its row are added
// by hand afterwards, both at the same position.
void MacroPageUI::AddMacroDirectory() {
    if (!macroList)
        return;
    const QString directory = DefaultDirectoryName();
    AppendRecord(directory, QString(), true);
    ChooseNewDirectory(directory);
    const QString name = FirstMacroName();
    AppendRecord(directory, name, false).LoopCount() = 1;
    listedMacros.push_back(static_cast<int>(macroList->size()) - 1);
    AddMacroListItem(name, static_cast<int>(listedMacros.size()) - 1);
    OpenMacroRow(static_cast<int>(listedMacros.size()) - 1);
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
    SaveLibrary();
}

// Removes the directory's own record together with its macros, as they all carry the same
// directory text; the comparison ignores case. The file is saved before the combo and the list
// move on to another directory.
void MacroPageUI::DeleteMacroDirectory() {
    if (!macroList || directoryNames.isEmpty() || currentDirectory < 0 ||
        currentDirectory >= directoryNames.size())
        return;
    if (!ShowMsgWnd(mainWindow, QStringLiteral("warn_name_3_text")))
        return;
    const std::u16string directory = directoryNames[currentDirectory].toStdU16String();
    // The editor may hold a record of the directory.
    CloseEditor();
    std::erase_if(*macroList, [&directory](const std::unique_ptr<MacroEntry>& entry) {
        return EqualsIgnoringCase(entry->Directory(), directory);
    });
    SaveLibrary();
    RemoveDirectoryItem(currentDirectory);
    PostLibraryChange(page_message::WM_MACRO_CHANGED);
}

void MacroPageUI::RemoveDirectoryItem(int index) {
    directoryNames.removeAt(index);
    EmptyMacroList();
    if (directoryCombo_)
        directoryCombo_->RemoveAt(index);
    // The directory that slides into the freed place is chosen next, or the new last one if the
    // end was removed. Of three directories, removing index 0 leaves 0 chosen and removing index 2
    // gives 1. Removing the only one gives -1, which stands for no current directory.
    const int next = std::min(index, static_cast<int>(directoryNames.size()) - 1);
    if (next < 0) {
        currentDirectory = -1;
        CloseEditor();
        return;
    }
    if (directoryCombo_)
        directoryCombo_->SelectItem(next, false, false);
    ChooseDirectory(next);
}

// Records refer to their directory by its text, not by an index, so a rename has to rewrite every
// record that carries the old name. An empty answer from the dialog leaves all as it was.
void MacroPageUI::RenameMacroDirectory() {
    if (!macroList || currentDirectory < 0 || currentDirectory >= directoryNames.size())
        return;
    const QString old = directoryNames[currentDirectory];
    const QString renamed =
        AskMacroName(Model(), mainWindow, NAME_MODE_RENAME_DIRECTORY, old, QString(), *macroList);
    if (renamed.isEmpty())
        return;
    directoryNames[currentDirectory] = renamed;
    const std::u16string oldName = old.toStdU16String();
    for (const auto& entry : *macroList) {
        if (EqualsIgnoringCase(entry->Directory(), oldName))
            entry->SetDirectory(renamed.toStdU16String());
    }
    SaveLibrary();
    if (directoryCombo_) {
        if (dui::CControlUI* item = directoryCombo_->GetItemAt(currentDirectory)) {
            item->SetText(renamed);
            item->SetToolTip(renamed);
        }
        directoryCombo_->Invalidate();
        directoryCombo_->SetToolTip(renamed);
    }
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
}

// With a current directory the macro joins it; without one, a directory is made to hold it. The
// name only has to be unique within its directory, and the search starts at the row count plus
// one.
void MacroPageUI::AddMacro() {
    if (!macroList)
        return;
    if (currentDirectory >= 0 && currentDirectory < directoryNames.size()) {
        const QString directory = directoryNames[currentDirectory];
        const int rows = static_cast<int>(listedMacros.size());
        const MacroLibrary& library = *macroList;
        const QString name = Unique(Numbered(Text("macro_19_text"), rows + 1),
                                    [&library, &directory](std::u16string_view candidate) {
                                        return MacroNameExistsInDirectory(
                                            library, directory.toStdU16String(), candidate);
                                    });
        AppendRecord(directory, name, false);
        SaveLibrary();
        // The macro is the library's last record, while its row is the old row count; listedMacros
        // ties the two numbers together.
        listedMacros.push_back(static_cast<int>(macroList->size()) - 1);
        AddMacroListItem(name, rows);
        OpenMacroRow(rows);
        PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
        return;
    }
    // Both records are in the library before the directory is chosen, so unlike in
    // AddMacroDirectory no row is added by hand before row 0 is opened.
    const QString directory = DefaultDirectoryName();
    AppendRecord(directory, QString(), true);
    AppendRecord(directory, FirstMacroName(), false);
    SaveLibrary();
    ChooseNewDirectory(directory);
    OpenMacroRow(0);
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
}

void MacroPageUI::DeleteMacro() {
    const int s = macroRows_ ? macroRows_->SelectedRow() : -1;
    if (!macroList || s < 0 || static_cast<std::size_t>(s) >= listedMacros.size())
        return;
    if (!ShowMsgWnd(mainWindow, QStringLiteral("delete_macro_text")))
        return;
    // s is a row of the list and k the record's place in the whole library; the two differ as soon
    // as other records come before it.
    const int k = listedMacros[static_cast<std::size_t>(s)];
    if (k < 0 || static_cast<std::size_t>(k) >= macroList->size())
        return;
    // openMacro points at a record the library owns, so the editor has to let go of it before the
    // erase destroys it.
    CloseEditor();
    macroList->erase(macroList->begin() + k);
    SaveLibrary();
    // Runs while the deleted row is still in the list, because it expects each later row j to
    // carry the number j and gives it j - 1. After RemoveAt the positions would no longer match
    // the names.
    RenumberMacroRows(s + 1);
    // The later records moved down by one in the library. With listedMacros 3, 5, 6 and s = 1,
    // record 5 goes, the loop leaves 3, 4, 5, and the erase leaves 3, 5. This needs listedMacros
    // in rising order.
    for (std::size_t j = static_cast<std::size_t>(s); j < listedMacros.size(); ++j)
        --listedMacros[j];
    listedMacros.erase(listedMacros.begin() + s);
    macroRows_->RemoveAt(s);
    macroRows_->SelectRow(-1);
    if (!listedMacros.empty())
        OpenMacroRow(std::min(s, static_cast<int>(listedMacros.size()) - 1));
    PostLibraryChange(page_message::WM_MACRO_CHANGED);
}

// RenameTabControl is given the new name first and the present one second. The caller passes the
// row after the deleted one, so j - 1 is not negative.
void MacroPageUI::RenumberMacroRows(int from) {
    for (int j = from; j < macroRows_->GetCount(); ++j) {
        if (auto* row = dynamic_cast<CListItemUI*>(macroRows_->GetItemAt(j)))
            row->RenameTabControl(macroItemPrefix_ + QString::number(j - 1),
                                  macroItemPrefix_ + QString::number(j));
    }
}

void MacroPageUI::RenameMacro() {
    if (!macroList || currentMacro < 0 || !openMacro)
        return;
    const QString renamed =
        AskMacroName(Model(), mainWindow, NAME_MODE_RENAME_MACRO,
                     QString::fromStdU16String(std::u16string(openMacro->Name())),
                     QString::fromStdU16String(std::u16string(openMacro->Directory())), *macroList);
    // openMacro is tested again because the dialog ran in between and the pointer is written
    // through next.
    if (renamed.isEmpty() || !openMacro)
        return;
    openMacro->SetName(renamed.toStdU16String());
    if (macroRows_) {
        if (auto* row =
                dynamic_cast<CListItemUI*>(macroRows_->GetItemAt(macroRows_->SelectedRow())))
            row->SetItemName(renamed);
        macroRows_->Invalidate();
    }
    // The rename commits the editor; a macro too long to commit keeps its edits unsaved while
    // the new name is saved at once.
    if (SaveEditedMacro())
        ShowSaveBar(false);
    else
        SaveLibrary();
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
}

} // namespace velqor
