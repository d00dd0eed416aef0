/*
 * Reads and changes key=value settings in the sections of a text file held in memory. Getters and
 * the setter first go through LoadOnce, which notes in state_ how the read went, and TakeText
 * splits the text into lines that are views into text_. Find locates section and key among those
 * lines; a getter cuts the value out of the found line, while SetString builds a whole new text,
 * writes it, and takes it over after the write has succeeded. mutex_ guards the text of one
 * object, writeMutex puts the saves of different objects in line. The free functions at the end
 * build a new object per call and so read the file anew.
 */
#include "platform/win/IniFile.h"

#include "model/FileIo.h"
#include "platform/win/Trace.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace velqor::win {

namespace {

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Views, so that a search of a large file makes no copies.
std::optional<QStringView> SectionName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[')) {
        return std::nullopt;
    }
    // In "[ Main ] x" the bracket is at 7, so mid(1, 6) gives " Main " and the trim "Main"; what
    // follows the bracket is ignored. Without a closing bracket the length -1 takes the rest of
    // the line.
    const qsizetype close = trimmed.indexOf(u']');
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A field of -1 means not found. end is set together with section, so it is valid whenever section
// is.
struct Place {
    qsizetype section = -1; // line of the section header
    qsizetype end = -1;     // one past the section's last line that is not blank
    qsizetype key = -1;     // line of the key
};

Place Find(const QList<QStringView>& lines, const QString& section, const QString& key) {
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            // Stopping here makes the first of two sections with the same name win, as the later
            // one is never looked at.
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
        const QStringView line = lines[i];
        // For the lines "[a]", "x=1", "", "[b]" and section a, end becomes 2, so a new key goes in
        // above the blank line that separates the sections.
        if (!line.trimmed().isEmpty()) {
            place.end = i + 1;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The test on place.key lets the first of a repeated key win. A line such as ";x=1" has
        // the name ";x" and does not match x.
        if (place.key < 0 && equals >= 0 && SameName(line.left(equals).trimmed(), key)) {
            place.key = i;
        }
    }
    return place;
}

// Stops at the first character that is not a digit: "12px" gives 12, "abc" gives 0.
int LeadingInteger(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Holding the value at 2147483648 keeps the next multiplication far from overflow, yet
        // still lets "-2147483648" come out exactly. "99999999999" ends as INT_MAX.
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), INT_MAX + 1LL);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// Writes of every file are serialised, so that two objects of one path never interleave.
std::mutex writeMutex;

} // namespace

IniFile::IniFile(QString path, mode_t mode)
    : path_(std::move(path))
    , mode_(mode) {}

// The caller holds mutex_. The outcome is kept even when the read fails, so this object does not
// look at the disk for its content again.
void IniFile::LoadOnce() {
    if (state_ != State::NotRead) {
        return;
    }
    const std::filesystem::path path = FsPath(path_);
    struct stat info {};
    // lstat sees a dangling symbolic link as present. Errors other than ENOENT go on to the read,
    // so that such a file is not taken for a missing one and replaced without being kept.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        state_ = State::Missing;
        return;
    }
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        qCWarning(lcPlatform) << "cannot read" << path_;
        state_ = State::Unreadable;
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    // The error flag is known only once the conversion above has run. Text with bad bytes is still
    // used for lookups, with replacement characters in their place.
    state_ = decoder.hasError() ? State::NotUtf8 : State::Read;
    if (state_ == State::NotUtf8) {
        qCWarning(lcPlatform) << path_ << "is not UTF-8 text";
    }
    // A byte order mark left in front would hide a section header on the first line.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    TakeText(std::move(text));
}

// The views in lines_ point into text_, so the two must change together; any new text has to come
// in through here.
void IniFile::TakeText(QString text) {
    text_ = std::move(text);
    lines_.clear();
    crlf_ = false;
    const QStringView all(text_);
    // "a\nb\n" gives two lines, not a third empty one, and a last line without a line end is still
    // taken.
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf(u'\n', start);
        end = end < 0 ? all.size() : end;
        QStringView line = all.sliced(start, end - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
            // One CRLF is enough for the next save to write CRLF throughout.
            crlf_ = true;
        }
        lines_.append(line);
        start = end + 1;
    }
}

// The caller holds mutex_. A key with nothing after its "=" gives an empty string, not nullopt:
// GetString returns it as it is, GetInt takes the default.
std::optional<QString> IniFile::ValueOf(const QString& section, const QString& key) {
    LoadOnce();
    const Place place = Find(lines_, section, key);
    if (place.key < 0) {
        return std::nullopt;
    }
    const QStringView line = lines_[place.key];
    // The split is at the first "=", as in Find, so "k=a=b" has the value "a=b".
    QStringView value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // The size test keeps a value that is a single quote character from being treated as a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value.toString();
}

int IniFile::GetInt(const QString& section, const QString& key, int defaultValue) {
    std::lock_guard guard(mutex_);
    const auto value = ValueOf(section, key);
    if (!value || value->isEmpty()) {
        return defaultValue;
    }
    return LeadingInteger(*value);
}

QString IniFile::GetString(const QString& section, const QString& key,
                           const QString& defaultValue) {
    std::lock_guard guard(mutex_);
    return ValueOf(section, key).value_or(defaultValue);
}

// An unreadable file is moved aside and one that is not UTF-8 copied, before either is
// rewritten; false when it cannot be kept.
bool IniFile::KeepOldFile() {
    if (state_ != State::Unreadable && state_ != State::NotUtf8) {
        return true;
    }
    if (!KeepDamagedFile(FsPath(path_), state_ == State::NotUtf8)) {
        qCWarning(lcPlatform) << "could not keep" << path_ << "aside; it is not rewritten";
        return false;
    }
    // Marks the old file as dealt with, so that another save after a failed write does not keep it
    // a second time.
    state_ = State::Read;
    return true;
}

bool IniFile::SetString(const QString& section, const QString& key, const QString& value) {
    // A line break would add lines of its own to the file, and a key "a=b" with value "c" would
    // read back as key "a" with value "b=c".
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || key.contains(u'=')) {
        qCWarning(lcPlatform) << "refused to write a line break or '=' into" << path_;
        return false;
    }
    std::lock_guard guard(mutex_);
    // Taken before LoadOnce, so for an object not yet loaded the read, change and write are one
    // step, and two calls of WritePrivateProfileString do not lose each other's keys.
    std::lock_guard writing(writeMutex);
    LoadOnce();
    if (!KeepOldFile()) {
        return false;
    }
    const Place place = Find(lines_, section, key);
    QString added = key + u'=' + value;
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    text.reserve(text_.size() + added.size() + section.size() + 8);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        // With the section missing, end is -1 and this never matches; the section is then appended
        // after the loop.
        if (i == place.end && place.key < 0) {
            text += added + eol;
        }
        if (i == place.key) {
            // The key keeps the spelling it has in the file, but blanks around it go: "  Foo = 1"
            // set to 2 becomes "Foo=2".
            text += lines_[i].left(lines_[i].indexOf(u'=')).trimmed();
            text += u'=' + value;
        } else {
            text += lines_[i];
        }
        text += eol;
    }
    if (place.section < 0) {
        // The loop stops before i reaches lines_.size(), so a key that belongs after the very last
        // line has to be added here.
        text += u'[' + section + u']' + eol + added + eol;
    } else if (place.key < 0 && place.end == lines_.size()) {
        text += added + eol;
    }
    const QByteArray content = text.toUtf8();
    if (!WriteFileAtomically(FsPath(path_),
                             std::span(reinterpret_cast<const std::uint8_t*>(content.constData()),
                                       static_cast<std::size_t>(content.size())),
                             mode_)) {
        qCWarning(lcPlatform) << "could not save" << path_;
        return false;
    }
    // Comes after the write, so a failed save leaves the old values in memory.
    TakeText(std::move(text));
    state_ = State::Read;
    return true;
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& path) {
    return IniFile(path).GetInt(section, key, defaultValue);
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& path) {
    return IniFile(path).GetString(section, key, defaultValue);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path) {
    return IniFile(path).SetString(section, key, value);
}

} // namespace velqor::win
