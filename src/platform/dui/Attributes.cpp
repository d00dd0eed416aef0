/*
 * Turns skin attribute text into typed values, with an empty optional for text that does not fit.
 * The list parsers build on ParseInt, and the Assign functions wrap the parsers so that a bad
 * value leaves the caller's earlier setting in place.
 */
#include "platform/dui/Attributes.h"

#include <QList>

Q_LOGGING_CATEGORY(lcDui, "velqor.dui")

namespace velqor::dui {

std::optional<int> ParseInt(QStringView text) {
    bool ok = false;
    // Empty text, trailing characters and numbers beyond the range of int all clear ok.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

namespace {

// The number of parts must match exactly. Splitting keeps empty parts, so "1,,3" fails, while "1,
// 2" passes because ParseInt trims each part.
std::optional<QList<int>> ParseList(QStringView text, qsizetype count) {
    QList<int> values;
    for (QStringView part : text.split(u',')) {
        const auto v = ParseInt(part);
        if (!v)
            return std::nullopt;
        values.append(*v);
    }
    if (values.size() != count)
        return std::nullopt;
    return values;
}

} // namespace

std::optional<QSize> ParseSize(QStringView text) {
    const auto v = ParseList(text, 2);
    if (!v)
        return std::nullopt;
    return QSize((*v)[0], (*v)[1]);
}

std::optional<QMargins> ParseFour(QStringView text) {
    const auto v = ParseList(text, 4);
    if (!v)
        return std::nullopt;
    return QMargins((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<quint32> ParseColor(QStringView text) {
    QStringView t = text.trimmed();
    bool hashForm = false;
    if (t.startsWith(u'#')) {
        t = t.mid(1);
        hashForm = true;
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.mid(2);
    } else {
        return std::nullopt;
    }
    // Six digits are accepted only after '#'; the 0x form must spell out its alpha.
    if (t.size() != 8 && !(hashForm && t.size() == 6))
        return std::nullopt;
    bool ok = false;
    quint32 value = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits carry no alpha, so it is filled in: "#E37004" reads as 0x00E37004 and becomes
    // 0xFFE37004.
    if (t.size() == 6)
        value |= 0xFF000000u;
    return value;
}

namespace {
// Writes to target only after a successful parse, which is what the functions below rely on for
// their promise.
template <class T, class Parse>
bool Assign(QStringView text, T& target, Parse parse) {
    const auto value = parse(text);
    if (!value)
        return false;
    target = *value;
    return true;
}
} // namespace

bool AssignInt(QStringView text, int& target) {
    return Assign(text, target, ParseInt);
}

bool AssignBool(QStringView text, bool& target) {
    return Assign(text, target, ParseBool);
}

bool AssignColor(QStringView text, quint32& target) {
    return Assign(text, target, ParseColor);
}

bool AssignFour(QStringView text, QMargins& target) {
    return Assign(text, target, ParseFour);
}

bool AssignSize(QStringView text, QSize& target) {
    return Assign(text, target, ParseSize);
}

} // namespace velqor::dui
