#pragma once

// The program whose window has the focus on the desktop: its executable's full path. Over X11
// the active window's _NET_WM_PID leads to /proc/<pid>/exe; without X11 (Wayland, offscreen)
// there is none.

#include <QString>
#include <memory>
#include <optional>

namespace velqor::win {

class ForegroundProgram {
public:
    virtual ~ForegroundProgram() = default;
    // The executable of the foreground window's process, or none.
    virtual std::optional<QString> ExecutablePath() = 0;
};

// The desktop's provider: X11 EWMH when a display can be opened, else one that reports none.
ForegroundProgram& DesktopForegroundProgram();

// The X11 EWMH provider on the named display (null: $DISPLAY); null when it cannot be opened.
std::unique_ptr<ForegroundProgram> OpenX11ForegroundProgram(const char* display);

// The provider the pages ask; tests set their own (null: the desktop's again).
ForegroundProgram& CurrentForegroundProgram();
void SetForegroundProgram(ForegroundProgram* provider);

} // namespace velqor::win
