#pragma once

// Start at log-in through an XDG autostart entry that runs the executable with " -auto".

#include <QString>
#include <QStringList>
#include <optional>

namespace velqor::win {

// $XDG_CONFIG_HOME/autostart/velqor-studio.desktop (by default under ~/.config).
QString AutostartEntryPath();

// Writes the entry for the running executable, atomically. True when it was written.
bool EnableAutostart();
// Removes the entry. True when none is left.
bool DisableAutostart();
// True when the entry runs the running executable with "-auto".
bool IsAutostartEnabled();

bool EnableAutostartFor(const QString& executable);
bool IsAutostartEnabledFor(const QString& executable);

// An Exec value that runs the arguments as given (quoted and escaped for a desktop entry).
QString DesktopExecValue(const QStringList& arguments);
// The arguments of an Exec value; nullopt when it is malformed.
std::optional<QStringList> ParseDesktopExecValue(const QString& value);

} // namespace velqor::win
