#include "platform/win/IniFile.h"

#include "platform/win/Trace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>

namespace velqor::win {

namespace {

struct IniText {
    QStringList lines;
    bool crlf = false;
};

std::optional<IniText> Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    IniText ini;
    ini.crlf = text.contains(u"\r\n");
    ini.lines = text.split(u'\n');
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) {
        ini.lines.removeLast(); // after the final line break
    }
    for (QString& line : ini.lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return ini;
}

std::optional<QString> SectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[')) {
        return std::nullopt;
    }
    const qsizetype close = trimmed.indexOf(u']');
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Place {
    qsizetype section = -1; // line of the section header
    qsizetype end = -1;     // one past the section's last line that is not blank
    qsizetype key = -1;     // line of the key
};

Place Find(const QStringList& lines, const QString& section, const QString& key) {
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (place.section >= 0) {
                break; // the next section
            }
            if (SameName(*name, section)) {
                place.section = i;
                place.end = i + 1;
            }
            continue;
        }
        if (place.section < 0) {
            continue;
        }
        if (!lines[i].trimmed().isEmpty()) {
            place.end = i + 1;
        }
        const qsizetype equals = lines[i].indexOf(u'=');
        if (place.key < 0 && equals >= 0 && SameName(lines[i].left(equals).trimmed(), key)) {
            place.key = i;
        }
    }
    return place;
}

std::optional<QString> ReadValue(const QString& section, const QString& key, const QString& path) {
    const auto ini = Load(path);
    if (!ini) {
        return std::nullopt;
    }
    const Place place = Find(ini->lines, section, key);
    if (place.key < 0) {
        return std::nullopt;
    }
    const QString& line = ini->lines[place.key];
    QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

int LeadingInteger(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), INT_MAX + 1LL);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

std::mutex writeMutex;

} // namespace

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& path) {
    const auto value = ReadValue(section, key, path);
    if (!value || value->isEmpty()) {
        return defaultValue;
    }
    return LeadingInteger(*value);
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& path) {
    return ReadValue(section, key, path).value_or(defaultValue);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || key.contains(u'=')) {
        qCWarning(lcPlatform) << "refused to write a line break or '=' into" << path;
        return false;
    }
    std::lock_guard guard(writeMutex);
    std::optional<IniText> loaded = Load(path);
    if (!loaded && QFileInfo::exists(path)) {
        // Kept, not overwritten with a file of one key.
        const QString bad = path + QStringLiteral(".bad");
        QFile::remove(bad);
        if (!QFile::rename(path, bad)) {
            qCWarning(lcPlatform) << "could not read or set aside" << path;
            return false;
        }
        qCWarning(lcPlatform) << "could not read" << path << "; kept as" << bad;
    }
    IniText ini = loaded.value_or(IniText{});
    const Place place = Find(ini.lines, section, key);
    if (place.key >= 0) {
        QString& line = ini.lines[place.key];
        line = line.left(line.indexOf(u'=')).trimmed() + u'=' + value;
    } else if (place.section >= 0) {
        ini.lines.insert(place.end, key + u'=' + value);
    } else {
        ini.lines << u'[' + section + u']' << key + u'=' + value;
    }

    const QString eol = ini.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write((ini.lines.join(eol) + eol).toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(lcPlatform) << "could not save" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace velqor::win
