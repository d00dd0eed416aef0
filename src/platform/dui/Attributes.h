#pragma once

// Parsing of skin attribute values: numbers, booleans, sizes, rectangles and colours.

#include <QLoggingCategory>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStringView>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDui)

namespace velqor::dui {

std::optional<int> ParseInt(QStringView text);
std::optional<bool> ParseBool(QStringView text);
std::optional<QSize> ParseSize(QStringView text);
// "l,t,r,b" as four numbers (edges of a rectangle or four margins).
std::optional<QMargins> ParseFour(QStringView text);
// "#RRGGBB", "#AARRGGBB" or "0xAARRGGBB" into 0xAARRGGBB; #RRGGBB is opaque.
std::optional<quint32> ParseColor(QStringView text);

// Parse into target; false (target untouched) when the text does not parse.
bool AssignInt(QStringView text, int& target);
bool AssignBool(QStringView text, bool& target);
bool AssignColor(QStringView text, quint32& target);
bool AssignFour(QStringView text, QMargins& target);
bool AssignSize(QStringView text, QSize& target);

} // namespace velqor::dui
