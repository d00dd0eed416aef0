/*
 * Narrows text to digits for number fields, compares two texts over their shared length, and turns
 * UTF-16 into UTF-8 bytes.
 */
#include "app/text/TextUtilities.h"

#include <algorithm>

namespace velqor {
namespace {

template <typename Keep>
QString KeepCharacters(QStringView text, Keep keep) {
    QString result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), keep);
    return result;
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// An empty text matches everything, since zero characters are compared; "ab" matches "abc" in
// either order.
bool IsPrefixMatch(QStringView a, QStringView b) {
    const qsizetype length = std::min(a.size(), b.size());
    return a.left(length) == b.left(length);
}

QString FilterDigits(QStringView text) {
    return KeepCharacters(text, IsDigit);
}

QString FilterSignedDigits(QStringView text) {
    return KeepCharacters(text, [](QChar c) { return IsDigit(c) || c == u'-'; });
}

// Stops at the first null unit; without one, find gives npos and substr keeps the whole view.
std::string WStringToString(std::u16string_view text) {
    const std::u16string_view terminated = text.substr(0, text.find(u'\0'));
    return QString::fromUtf16(terminated.data(), static_cast<qsizetype>(terminated.size()))
        .toStdString();
}

} // namespace velqor
