/*
 * Asks for a file path through one replaceable function. ChooseFile uses the chooser that was set,
 * or else runs Qt's modal dialog.
 */
#include "ui/popups/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace velqor {

namespace {

// Shared by ChooseFile and SetFileChooser; created empty on first use.
FileChooser& Chooser() {
    static FileChooser chooser;
    return chooser;
}

QString DesktopChooser(const FileDialogRequest& request) {
    QFileDialog dialog;
    // Qt expects the form "Profile File (*.pro *.PRO)".
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(request.filterName, request.patterns));
    // AnyFile lets a save name a file that does not exist yet.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString ChooseFile(const FileDialogRequest& request) {
    return Chooser() ? Chooser()(request) : DesktopChooser(request);
}

void SetFileChooser(FileChooser chooser) {
    Chooser() = std::move(chooser);
}

} // namespace velqor
