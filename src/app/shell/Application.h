#pragma once

// The life of the process: one instance per user, the skin set-up, the main window, the
// message loop and the orderly end.

#include "app/shell/DeviceBackends.h"

#include <QString>

namespace velqor {

// Points the UI layer at the resource folder (by default the program's) and registers the
// custom controls; false when the main skin is missing.
bool SetupSkin();
bool SetupSkin(const QString& resourceDirectory);

class CMainWnd;

// Makes the main window, centred; with a command line that is not empty it stays hidden (in
// the tray) and is never shown. False when the window cannot be made.
bool StartMainWindow(CMainWnd& window, int argc, char* argv[]);

// The program: 0 after "exit", 1 when another instance runs (it is activated), and another
// non-zero code when the platform cannot start.
int RunApplication(int argc, char* argv[],
                   const DeviceBackendFactory& makeBackends = SystemDeviceBackends);

} // namespace velqor
