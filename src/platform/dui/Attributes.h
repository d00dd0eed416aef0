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

} // namespace velqor::dui
