#pragma once

// The program whose window has the focus on the desktop. Over X11 the active window's
// _NET_WM_PID leads to /proc/<pid>: its executable and its command line; without X11 (Wayland,
// offscreen) there is none.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velqor::win {

struct ForegroundProcess {
    // The executable's full path, links resolved.
    QString executable;
    // For an interpreter or a wrapper: the script its command line names, as named (made
    // absolute); empty when the command line names no file.
    QString script;
};

class ForegroundProgram {
public:
    virtual ~ForegroundProgram() = default;
    // The process of the foreground window, or none.
    virtual std::optional<ForegroundProcess> Process() = 0;
};

// The first argument after the program's own name that is no option and names a file (taken
// from the working folder when relative); empty when it names none.
QString ScriptOfCommandLine(const QStringList& arguments, const QString& workingFolder);

// The desktop's provider: X11 EWMH when a display can be opened, else one that reports none.
ForegroundProgram& DesktopForegroundProgram();

// The X11 EWMH provider on the named display (null: $DISPLAY); null when it cannot be opened.
std::unique_ptr<ForegroundProgram> OpenX11ForegroundProgram(const char* display);

// The provider the pages ask; tests set their own (null: the desktop's again).
ForegroundProgram& CurrentForegroundProgram();
void SetForegroundProgram(ForegroundProgram* provider);

} // namespace velqor::win
