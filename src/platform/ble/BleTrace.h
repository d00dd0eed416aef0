#pragma once

// printf-style debug traces of the Bluetooth LE link, to the logging category "velqor.ble"
// (off unless enabled, e.g. QT_LOGGING_RULES="velqor.ble.debug=true").

namespace velqor::ble {

void BleTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace velqor::ble
