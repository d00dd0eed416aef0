#pragma once

// Initialisation files with the private-profile semantics of Win32: section and key names
// without regard to case, the first of a repeated section or key wins, LF or CRLF lines.

#include <QString>

namespace velqor::win {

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
// not exist (its folder must). The file is replaced atomically; on failure the old file stays,
// the failure is logged and false returned. A file that cannot be read is kept as "<name>.bad"
// before a new one is written.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path);

} // namespace velqor::win
