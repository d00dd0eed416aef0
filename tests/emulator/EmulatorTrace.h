#pragma once

// What reaches the emulated devices, as lines of the debug trace ("velqor.trace"), so that a
// hand run of the emulated hub shows its traffic: "emulator: <what> 01 05 ...".

#include <cstdint>
#include <span>

namespace velqor::emulator {

void TraceBytes(const char* what, std::span<const std::uint8_t> bytes);

} // namespace velqor::emulator
