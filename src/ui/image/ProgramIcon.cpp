/*
 * Finds a display name and icon for a program by scanning .desktop files. Each file is reduced to
 * its name, its icon and the program it runs, and the first one whose program resolves to the
 * given file supplies the look. The folders are searched in the order given, so an earlier folder
 * wins. Whatever is lacking comes from the program's file name.
 */
#include "ui/image/ProgramIcon.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QTextStream>

namespace velqor {

namespace {

struct DesktopEntry {
    QString name;
    QString icon;
    QString program; // the first word of Exec, unquoted
};

// The program of an Exec line: its first word, in double quotes or not; "env A=b prog" skips
// to prog.
QString ExecProgram(const QString& exec) {
    QStringList words;
    QString word;
    bool quoted = false;
    // Quotes are dropped but keep spaces inside a word: "/opt/My App/run" %U yields /opt/My
    // App/run and %U. Later words are ignored by the result.
    for (const QChar ch : exec) {
        if (ch == u'"') {
            quoted = !quoted;
        } else if (ch.isSpace() && !quoted) {
            if (!word.isEmpty())
                words << std::exchange(word, QString());
        } else {
            word += ch;
        }
    }
    if (!word.isEmpty())
        words << word;
    qsizetype at = 0;
    // Only the bare word env is skipped, with the assignments after it; a lone env gives a null
    // string.
    if (at < words.size() && words[at] == u"env") {
        ++at;
        while (at < words.size() && words[at].contains(u'='))
            ++at;
    }
    return at < words.size() ? words[at] : QString();
}

// The keys of the [Desktop Entry] group; null program when the file is no application entry.
DesktopEntry ReadEntry(const QString& file) {
    DesktopEntry entry;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream text(&in);
    bool inGroup = false;
    bool hidden = false;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, have Name and Exec keys of their own that
            // would overwrite the main ones.
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0)
            continue;
        // Keys must match exactly, so a translated Name[de] is passed over and the plain Name is
        // used. A repeated key takes its last value.
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"Name")
            entry.name = value;
        else if (key == u"Icon")
            entry.icon = value;
        else if (key == u"Exec")
            entry.program = ExecProgram(value);
        else if (key == u"Hidden" || key == u"NoDisplay")
            hidden = hidden || value == u"true";
    }
    // An empty program makes Starts refuse the entry. Once either key has said true, a later false
    // does not undo it.
    if (hidden)
        entry.program.clear();
    return entry;
}

bool Starts(const DesktopEntry& entry, const QFileInfo& program) {
    if (entry.program.isEmpty())
        return false;
    // A bare name is searched for in the executable path; one with a slash is used as it stands.
    const QString path = entry.program.contains(u'/')
                             ? entry.program
                             : QStandardPaths::findExecutable(entry.program);
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    // Comparing canonical paths lets a symbolic link match its target. The target must exist,
    // because missing files have an empty canonical path and two of those would be equal.
    return target.absoluteFilePath() == program.absoluteFilePath() ||
           (target.exists() && target.canonicalFilePath() == program.canonicalFilePath());
}

QImage IconImage(const QString& icon, int size) {
    if (icon.isEmpty())
        return {};
    // An absolute path is loaded as a file, and anything else is taken as a name in the icon
    // theme.
    if (QFileInfo(icon).isAbsolute()) {
        const QIcon file(icon);
        return file.isNull() ? QImage() : file.pixmap(size, size).toImage();
    }
    const QIcon themed = QIcon::fromTheme(icon);
    return themed.isNull() ? QImage() : themed.pixmap(size, size).toImage();
}

} // namespace

QStringList DesktopApplicationFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

ProgramLook LookUpProgram(const QString& path, int iconSize,
                          const QStringList& applicationFolders) {
    const QFileInfo program(path);
    for (const QString& folder : applicationFolders) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const DesktopEntry entry = ReadEntry(files.next());
            if (!Starts(entry, program))
                continue;
            ProgramLook look{entry.name.isEmpty() ? program.fileName() : entry.name,
                             IconImage(entry.icon, iconSize)};
            // The entry may name no icon or one that cannot be loaded; its display name is still
            // kept.
            if (look.icon.isNull())
                look.icon = IconImage(program.fileName(), iconSize);
            return look;
        }
    }
    return {program.fileName(), IconImage(program.fileName(), iconSize)};
}

} // namespace velqor
