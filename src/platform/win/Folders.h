#pragma once

// The program's folders. Each ends in "/" except the picture folder.

#include <QString>

namespace velqor::win {

// The running executable's full path, and its folder; empty when they cannot be told.
QString GetExePath();
QString GetExeDirectory();

// "res/" beside the executable when it exists, else the installed one.
QString GetResourceDirectory();

// VELQOR_DATA_DIR when set; else "Data/" beside the executable when that folder exists or can
// be made and is writable (portable use); else $XDG_DATA_HOME/velqor-studio/Data/ (by default
// ~/.local/share). Made when missing.
QString GetDataDirectory();
// The same choice for an executable in exeDirectory (which ends in "/").
QString DataDirectoryFor(const QString& exeDirectory);

// "pic" beside the data folder, without a trailing "/"; made when missing.
QString GetPictureDirectory();

} // namespace velqor::win
