#pragma once

// The debug trace: printf-style lines to the "velqor.trace" logging category at debug level,
// off unless enabled (QT_LOGGING_RULES="velqor.trace.debug=true"),
// e.g. Trace("handle = %x\n", value). Trailing line breaks are dropped.
// Platform faults (failed saves and the like) go to "velqor.win" as warnings.

#include <QLoggingCategory>

namespace velqor::win {

Q_DECLARE_LOGGING_CATEGORY(lcTrace)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace velqor::win
