// The macro page's exchange files: a "*.macro" file into the current directory (or a new one),
// a directory to and from a "*.mdats" file. A refused file is taken as a cancelled dialog.

#include "macros/MacroPage.h"
#include "model/MacroExchange.h"
#include "platform/dui/List.h"
#include "ui/popups/FileDialogs.h"

namespace velqor {

namespace {

FileDialogRequest MacroFileDialog(const std::filesystem::path& folder) {
    return {false, QStringLiteral("Macro File"), QStringLiteral("*.macro *.MACRO"), QString(),
            QString::fromStdString(folder.string())};
}

// The mdats string goes along only when saving; an open request leaves it empty.
FileDialogRequest DirectoryFileDialog(bool save, const std::filesystem::path& folder) {
    return {save, QStringLiteral("Macro Datas"), QStringLiteral("*.mdats *.MDATS"),
            save ? QStringLiteral("mdats") : QString(), QString::fromStdString(folder.string())};
}

std::filesystem::path PathOf(const QString& file) {
    return std::filesystem::path(file.toStdString());
}

} // namespace

// With a directory chosen, the macro joins it as a new last row. With none, the import brings its
// own directory, which is added and chosen before its first macro is opened.
void MacroPageUI::ImportMacro() {
    if (!macroList)
        return;
    const QString file = ChooseFile(MacroFileDialog(dataFolder));
    if (file.isEmpty())
        return;
    const bool selected = currentDirectory >= 0 && currentDirectory < directoryNames.size();
    // This string must outlive the import call, because the optional passed there holds only a
    // view of it.
    const std::u16string directory =
        selected ? directoryNames[currentDirectory].toStdU16String() : std::u16string();
    const std::optional<MacroImport> imported =
        ImportMacroFile(Model(), dataFolder, *macroList, PathOf(file),
                        selected ? std::optional<std::u16string_view>(directory) : std::nullopt);
    if (!imported)
        return;
    if (selected) {
        // Taken before the push, the size is the new row's index: with four macros listed, the new
        // one gets row 4.
        const int row = static_cast<int>(listedMacros.size());
        listedMacros.push_back(static_cast<int>(imported->macroIndex));
        AddMacroListItem(
            QString::fromStdU16String(std::u16string((*macroList)[imported->macroIndex]->Name())),
            row);
        // Opened only after both listedMacros and the visible list have the row, since
        // OpenMacroRow looks the record up in the first and selects in the second.
        OpenMacroRow(row);
    } else {
        ChooseNewDirectory(QString::fromStdU16String(imported->directory));
        OpenMacroRow(0);
    }
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
}

void MacroPageUI::ExportMacroDirectory() {
    // currentDirectory is -1 while none is chosen, so both ends are tested before it indexes the
    // names.
    if (!macroList || currentDirectory < 0 || currentDirectory >= directoryNames.size())
        return;
    const QString file = ChooseFile(DirectoryFileDialog(true, dataFolder));
    // The velqor:: qualifier is needed: inside this member the plain name would find the member
    // itself, not the namespace function that writes the file.
    if (!file.isEmpty())
        velqor::ExportMacroDirectory(PathOf(file), *macroList,
                                     directoryNames[currentDirectory].toStdU16String());
}

void MacroPageUI::ImportMacroDirectory() {
    if (!macroList)
        return;
    const QString file = ChooseFile(DirectoryFileDialog(false, dataFolder));
    if (file.isEmpty())
        return;
    const std::optional<MacroImport> imported =
        ImportMacroDirectoryFile(Model(), dataFolder, *macroList, PathOf(file));
    if (!imported)
        return;
    // The new directory is chosen but, unlike after ImportMacro, no macro in it is opened here.
    ChooseNewDirectory(QString::fromStdU16String(imported->directory));
    PostLibraryChange(page_message::WM_MACRO_LIST_CHANGED);
}

} // namespace velqor
