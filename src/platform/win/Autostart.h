#pragma once

// Start at log-in through an XDG autostart entry that runs the executable with " -auto".

#include <QString>
#include <QStringList>
#include <optional>

namespace velqor::win {

// $XDG_CONFIG_HOME/autostart/velqor-studio.desktop (by default under ~/.config).
QString AutostartEntryPath();

// Writes the entry for the running executable, atomically. True when it was written; false
// (and nothing written) also when the desktop could not start that path from an entry.
bool EnableAutostart();
// Removes the entry. True when none is left.
bool DisableAutostart();
// True when the entry runs the running executable with "-auto" and the desktop can start it.
bool IsAutostartEnabled();

// The executable's path as the file system has it (bytes).
bool EnableAutostartFor(const QByteArray& executable);
bool IsAutostartEnabledFor(const QByteArray& executable);

// Whether a desktop can start the program from an entry: the entry is UTF-8 text, and a "%" in
// the program's path survives no Exec value (the program is looked up before "%%" is expanded).
bool CanStartFromEntry(const QByteArray& executable);

// An Exec value that runs the arguments as given (quoted and escaped for a desktop entry).
QString DesktopExecValue(const QStringList& arguments);
// The arguments of an Exec value; nullopt when it is malformed.
std::optional<QStringList> ParseDesktopExecValue(const QString& value);

} // namespace velqor::win
