/*
 * Starts the desktop's mouse settings as a separate process, or calls a replacement opener when
 * one is set. The opener's result is final: when it returns false, the program table is not tried.
 */
#include "platform/win/MouseSettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <array>
#include <utility>

namespace velqor::win {

namespace {

struct SettingsProgram {
    const char* program;
    const char* argument; // null: none
};

// The mouse panels of the common desktops, tried in order; the first one installed is started.
constexpr std::array<SettingsProgram, 4> kPrograms{{
    {"gnome-control-center", "mouse"},
    {"systemsettings", "kcm_mouse"},
    {"xfce4-mouse-settings", nullptr},
    {"mate-mouse-properties", nullptr},
}};

// Empty until one is set. Being built on first use, it does not depend on the order of static
// initialisation.
MouseSettingsOpener& Opener() {
    static MouseSettingsOpener opener;
    return opener;
}

} // namespace

bool OpenMouseSettings() {
    if (Opener())
        return Opener()();
    for (const SettingsProgram& candidate : kPrograms) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(candidate.program));
        if (path.isEmpty())
            continue;
        QStringList arguments;
        if (candidate.argument)
            arguments << QLatin1String(candidate.argument);
        // A program that is found but cannot be started does not end the search; the next one is
        // tried.
        if (QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}

void SetMouseSettingsOpener(MouseSettingsOpener opener) {
    Opener() = std::move(opener);
}

} // namespace velqor::win
