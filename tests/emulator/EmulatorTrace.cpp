/*
 * Formats a byte span as hex pairs, each led by a space, for one debug trace line, and does no
 * formatting while that trace is off.
 */
#include "emulator/EmulatorTrace.h"

#include "platform/win/Trace.h"

#include <cstdio>
#include <string>

namespace velqor::emulator {

void TraceBytes(const char* what, std::span<const std::uint8_t> bytes) {
    if (!win::lcTrace().isDebugEnabled()) {
        return;
    }
    std::string hex;
    // A space, two digits and the terminator fill the buffer exactly: 0x05 becomes " 05".
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, " %02X", byte);
        hex += digits;
    }
    win::Trace("emulator: %s%s", what, hex.c_str());
}

} // namespace velqor::emulator
