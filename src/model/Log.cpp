/*
 * Sends each message through one atomic function pointer that is never null, so Log can call it
 * without a check.
 */
#include "model/Log.h"

#include <atomic>
#include <cstdio>

namespace velqor {
namespace {

void WriteToStderr(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error     ? "error"
                         : level == LogLevel::Warning ? "warning"
                                                      : "info";
    // A string_view need not end in a zero, so its length is passed as the precision.
    std::fprintf(stderr, "velqor %s: %.*s\n", prefix, static_cast<int>(message.size()),
                 message.data());
}

std::atomic<LogSink> g_sink{&WriteToStderr};

} // namespace

void SetLogSink(LogSink sink) {
    g_sink.store(sink ? sink : &WriteToStderr);
}

void Log(LogLevel level, std::string_view message) {
    g_sink.load()(level, message);
}

} // namespace velqor
