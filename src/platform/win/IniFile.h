#pragma once

// Initialisation files with the private-profile semantics of Win32: section and key names
// without regard to case, the first of a repeated section or key wins, LF or CRLF lines.

#include <QList>
#include <QString>
#include <QStringView>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace velqor::win {

// One initialisation file, read once when first used and kept in memory; every change rewrites
// it atomically (a symbolic link in its place is replaced, not followed), with mode less the
// umask. A file that cannot be read is kept as "<name>.bad" (numbered when that exists), and a
// copy of one that is not UTF-8 likewise, before the first change rewrites it. A FIFO or a
// device in its place counts as unreadable and is never waited on.
class IniFile {
public:
    explicit IniFile(QString path, mode_t mode = 0666);

    const QString& Path() const { return path_; }
    int GetInt(const QString& section, const QString& key, int defaultValue);
    QString GetString(const QString& section, const QString& key, const QString& defaultValue);
    // False (logged) when the value cannot be stored or the file cannot be written.
    bool SetString(const QString& section, const QString& key, const QString& value);

private:
    enum class State { NotRead, Missing, Read, NotUtf8, Unreadable };

    void LoadOnce();
    // Keeps the text and its lines, each without its line end.
    void TakeText(QString text);
    bool KeepOldFile();
    std::optional<QString> ValueOf(const QString& section, const QString& key);

    QString path_;
    mode_t mode_;
    std::mutex mutex_;
    State state_ = State::NotRead;
    QString text_;
    QList<QStringView> lines_; // into text_
    bool crlf_ = false;
};

// The leading decimal integer of the key's value (after an optional sign), 0 when the value
// does not start with one; defaultValue when the file, section or key is missing or the value
// is empty.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& path);

// The key's value without surrounding blanks and one pair of surrounding quotes, or
// defaultValue when the file, section or key is missing.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& path);

// Sets the key, adding the section and the key when missing and creating the file when it does
// not exist (its folder must), as IniFile::SetString does. On failure the old file stays, the
// failure is logged and false returned.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path);

} // namespace velqor::win
