/*
 * Writes, checks and removes a desktop entry that starts the program at log-in. Enabling quotes
 * each argument, joins them and then escapes the whole as a string value; checking reads the entry
 * back, undoes these layers in reverse order and compares the arguments with those that enabling
 * would write. The file is the only record, so each call looks at the disk afresh. The quoting and
 * the parsing must change together, or an entry just written would not count as enabled.
 */
#include "platform/win/Autostart.h"

#include "model/FileIo.h"
#include "platform/win/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <filesystem>

namespace velqor::win {

namespace {

const QString kAutoArgument = QStringLiteral("-auto");

// Characters that need quotes in an Exec argument, and those escaped inside the quotes.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

// Adds the quoting layer for one argument; the string escapes come on top in DesktopExecValue. An
// empty argument becomes a bare pair of quotes, since it would otherwise vanish between the
// separating spaces.
QString QuoteArgument(const QString& argument) {
    QString quoted;
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        needsQuotes = needsQuotes || kReserved.contains(c);
        // The characters escaped here are also in kReserved, so a backslash is added only to text
        // that ends up inside quotes.
        if (kEscapedInQuotes.contains(c)) {
            quoted += u'\\';
        }
        quoted += c;
    }
    // A single % starts a field code in an Exec value, so a literal one is doubled.
    quoted.replace(u'%', QStringLiteral("%%"));
    return needsQuotes ? u'"' + quoted + u'"' : quoted;
}

// The general escapes of a desktop entry's string values.
QString EscapeString(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Undoes EscapeString and also takes \s for a space. A backslash at the end, or before a character
// not listed here, makes the whole value malformed instead of being kept as text.
std::optional<QString> UnescapeString(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            plain += text[i];
            continue;
        }
        // Steps onto the character after the backslash, so that an escaped backslash is consumed
        // as a pair and cannot begin another escape.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i].unicode()) {
        case '\\':
            plain += u'\\';
            break;
        case 's':
            plain += u' ';
            break;
        case 'n':
            plain += u'\n';
            break;
        case 't':
            plain += u'\t';
            break;
        case 'r':
            plain += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

// Gives the first Exec value of the main group, still escaped and quoted. Other groups, such as
// desktop actions, can hold an Exec of their own and are passed over.
std::optional<QString> ExecOfEntry(const QString& path) {
    // A FIFO or a device in its place is not waited on.
    QByteArray content;
    if (!ReadWholeFile(std::filesystem::path(QFile::encodeName(path).toStdString()), content)) {
        return std::nullopt;
    }
    bool inEntry = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
        } else if (inEntry && line.startsWith(QStringLiteral("Exec"))) {
            // Blanks may stand before the equals sign. Requiring it next also rules out longer
            // keys: "ExecFoo=x" leaves "Foo=x", which does not match.
            const QString rest = line.mid(4).trimmed();
            if (rest.startsWith(u'=')) {
                return rest.mid(1).trimmed();
            }
        }
    }
    return std::nullopt;
}

// Stays in bytes because a Linux path need not be valid UTF-8. Empty when the link cannot be read,
// which CanStartFromEntry turns down.
QByteArray RunningExecutable() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QByteArray() : QByteArray(exe.c_str());
}

// QString::fromUtf8 would replace bad bytes without a word and so name a different path; the
// decoder's error flag lets the caller refuse instead.
std::optional<QString> Utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString ConfigHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString DesktopExecValue(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments) {
        quoted << QuoteArgument(argument);
    }
    // The string escapes go on last because a reader takes them off first. One backslash in an
    // argument becomes two inside the quotes and four in the file.
    return EscapeString(quoted.join(u' '));
}

std::optional<QStringList> ParseDesktopExecValue(const QString& value) {
    const auto text = UnescapeString(value);
    if (!text) {
        return std::nullopt;
    }
    QStringList arguments;
    QString current;
    // Kept apart from whether current is empty, so that a pair of quotes with nothing between them
    // still yields an empty argument.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = (*text)[i];
        if (inQuotes) {
            if (c == u'"') {
                // Closing the quotes does not end the argument: a"b c"d is read as the single
                // argument "ab cd".
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < text->size() &&
                       kEscapedInQuotes.contains((*text)[i + 1])) {
                // The backslash is dropped only before a character that QuoteArgument escapes;
                // before others it stays in the text.
                current += (*text)[++i];
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
        } else if (c == u'"') {
            inQuotes = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inQuotes) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments << current;
    }
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

QString AutostartEntryPath() {
    return ConfigHome() + QStringLiteral("/autostart/velqor-studio.desktop");
}

bool CanStartFromEntry(const QByteArray& executable) {
    return !executable.isEmpty() && !executable.contains('%') && Utf8Text(executable).has_value();
}

bool EnableAutostart() {
    return EnableAutostartFor(RunningExecutable());
}

bool DisableAutostart() {
    const QString path = AutostartEntryPath();
    // A missing entry counts as success, so disabling twice does no harm.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool IsAutostartEnabled() {
    return IsAutostartEnabledFor(RunningExecutable());
}

bool EnableAutostartFor(const QByteArray& executable) {
    if (!CanStartFromEntry(executable)) {
        qCWarning(lcPlatform) << "a desktop entry cannot start" << executable
                              << "(a '%' or bytes that are not UTF-8 in its path)";
        Trace("startup fail!!!!!!!!!!!!");
        return false;
    }
    const QString path = AutostartEntryPath();
    // The result is not checked: without the folder, opening the file below fails and is reported
    // there.
    QDir().mkpath(QFileInfo(path).path());
    // Reading the optional is valid here because CanStartFromEntry has already decoded the same
    // bytes without error.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=VELQOR STUDIO\n"
                                         "Exec=%1\n")
                              .arg(DesktopExecValue({*Utf8Text(executable), kAutoArgument}));
    QSaveFile file(path);
    // The text goes to a temporary file that commit() renames into place, so a failure at any of
    // these steps leaves an earlier entry as it was.
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(entry.toUtf8()) >= 0 && file.commit();
    if (saved) {
        Trace("startup success!!!!!!!!!!!!");
    } else {
        qCWarning(lcPlatform) << "could not save" << path << ":" << file.errorString();
        Trace("startup fail!!!!!!!!!!!!");
    }
    return saved;
}

bool IsAutostartEnabledFor(const QByteArray& executable) {
    if (!CanStartFromEntry(executable)) {
        return false;
    }
    const auto exec = ExecOfEntry(AutostartEntryPath());
    if (!exec) {
        return false;
    }
    const auto arguments = ParseDesktopExecValue(*exec);
    // The match is exact: an entry for another path, or with an argument more or fewer, counts as
    // not enabled.
    return arguments && *arguments == QStringList{*Utf8Text(executable), kAutoArgument};
}

} // namespace velqor::win
