#pragma once

// How the sender frames a packet for the cable and the receivers.

#include "link/protocol/DevicePacket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velqor {

inline constexpr std::size_t kMacroReportSize = 64;
inline constexpr std::size_t kFrame4kSize = 65;
inline constexpr std::size_t kHandshakeReplySize = 64;

using MacroReport = std::array<std::uint8_t, kMacroReportSize>;
using Frame4k = std::array<std::uint8_t, kFrame4kSize>;

// Chunk 0, 1 or 2 of a macro page as a 64-byte feature report. Chunk 2 (the 2.4 GHz
// receiver's third report) has used length 12.
MacroReport MacroPageReport(const DevicePacket& page, int chunk);

// An ordinary packet (at most 59 bytes) in one 4K output report.
Frame4k FrameFor4k(const DevicePacket& packet);
// Frame 0 or 1 of a macro page on a 4K link.
Frame4k MacroFrameFor4k(const DevicePacket& page, int frame);

enum class HandshakeReply : std::uint8_t { None, First, Completion };
HandshakeReply ClassifyHandshakeReply(std::span<const std::uint8_t> report);

} // namespace velqor
