/*
 * Formats a trace text and logs it as one debug line, doing no formatting at all while the
 * category is off.
 */
#include "BleTrace.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace velqor::ble {

Q_LOGGING_CATEGORY(lcBle, "velqor.ble", QtInfoMsg)

void BleTrace(const char* format, ...) {
    if (!lcBle().isDebugEnabled())
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output beyond 1023 characters is cut, and the text stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string_view line(text);
    // Callers may end their text with a line break, but the logger ends each message itself.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    qCDebug(lcBle, "%.*s", static_cast<int>(line.size()), line.data());
}

} // namespace velqor::ble
