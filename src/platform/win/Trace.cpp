/*
 * Formats printf-style trace lines and writes them to a Qt logging category, checking its debug
 * level first so that a disabled trace costs no formatting.
 */
#include "platform/win/Trace.h"

#include <QString>
#include <cstdarg>

namespace velqor::win {

Q_LOGGING_CATEGORY(lcTrace, "velqor.trace", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "velqor.win")

void Trace(const char* format, ...) {
    if (!lcTrace().isDebugEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    QString line = QString::vasprintf(format, args);
    va_end(args);
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
        line.chop(1);
    }
    qCDebug(lcTrace).noquote() << line;
}

} // namespace velqor::win
