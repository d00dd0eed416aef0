#pragma once

// A small logging hook for the record code; the program routes it to its own log.

#include <string_view>

namespace velqor {

enum class LogLevel { Info, Warning, Error };

using LogSink = void (*)(LogLevel level, std::string_view message);

// Replaces the sink; null restores the default, which writes to stderr. Thread-safe.
void SetLogSink(LogSink sink);
void Log(LogLevel level, std::string_view message);

} // namespace velqor
