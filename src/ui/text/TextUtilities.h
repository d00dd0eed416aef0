#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace velqor {

// True when the shorter string is the start of the other (case-sensitive); an empty string
// matches every string.
bool IsPrefixMatch(QStringView a, QStringView b);

// The text with every character other than "0" to "9" removed, in one pass. A numeric edit
// control sets the result (caret at its end) only when it differs from its text.
QString FilterDigits(QStringView text);

// As FilterDigits, keeping "-" at any position as well.
QString FilterSignedDigits(QStringView text);

// The decimal integer at the start of the text, after blanks and a sign, as C's strtol reads
// it but saturated at ±1 000 000 000; 0 when there is none.
long long LeadingInteger(QStringView text);

// The text up to its first NUL in the system's narrow encoding (UTF-8); invalid UTF-16 becomes
// U+FFFD.
std::string WStringToString(std::u16string_view text);

} // namespace velqor
