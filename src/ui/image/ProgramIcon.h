#pragma once

// How a program file presents itself on this desktop: the name and icon of the desktop entry
// that starts it, else its file name and the icon theme's icon of that name.

#include <QImage>
#include <QString>
#include <QStringList>

namespace velqor {

struct ProgramLook {
    QString name;
    QImage icon; // null: neither the entry nor the theme has one
};

// The "applications" folders of the XDG data folders, the user's first.
QStringList DesktopApplicationFolders();

ProgramLook LookUpProgram(const QString& path, int iconSize,
                          const QStringList& applicationFolders = DesktopApplicationFolders());

} // namespace velqor
