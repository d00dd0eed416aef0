#pragma once

// The open and save dialogs of the device pages: one filter, a default extension added to a
// name typed without one, and an overwrite question on save. Tests set their own chooser.

#include <QString>
#include <functional>

namespace velqor {

struct FileDialogRequest {
    bool save = false;
    QString filterName;       // "Profile File"
    QString patterns;         // "*.pro *.PRO"
    QString defaultExtension; // "pro"; empty: none
    QString initialFolder;    // empty: the dialog's own choice
};

// The chosen file's path, empty when cancelled.
QString ChooseFile(const FileDialogRequest& request);

using FileChooser = std::function<QString(const FileDialogRequest&)>;
// Null: the desktop's dialogs again.
void SetFileChooser(FileChooser chooser);

} // namespace velqor
