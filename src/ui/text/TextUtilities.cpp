/*
 * Filters and reads the text of numeric edits, compares prefixes and converts UTF-16 to UTF-8. The
 * two filters share one copying helper and differ in the test they pass to it.
 */
#include "ui/text/TextUtilities.h"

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

// ASCII digits only; QChar::isDigit would also accept those of other scripts.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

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

// "-12abc" gives -12, and a lone "-" gives 0.
long long LeadingInteger(QStringView text) {
    constexpr long long kLimit = 1'000'000'000;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Limiting at each step keeps value * 10 + 9 far inside long long, however many digits follow.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), kLimit);
    return negative ? -value : value;
}

std::string WStringToString(std::u16string_view text) {
    // Without a NUL, find returns npos and substr keeps the whole text.
    const std::u16string_view terminated = text.substr(0, text.find(u'\0'));
    return QString::fromUtf16(terminated.data(), static_cast<qsizetype>(terminated.size()))
        .toStdString();
}

} // namespace velqor
