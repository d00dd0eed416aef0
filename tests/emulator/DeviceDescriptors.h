#pragma once

// The HID report descriptors of the emulated mice and receivers, as real ones declare them: the
// fake backend takes its collections from them, and the USB gadgets of the kernel tests present
// them.

#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <cstdint>
#include <vector>

namespace velqor::emulator {

// How long the output and feature reports are declared: at 64 bytes with the packet in front,
// as firmware commonly does, or at each packet's own length.
enum class DeclaredLengths : std::uint8_t { Full64, PacketLengths };

inline constexpr std::uint8_t kKeyboardReportId = 1;
inline constexpr std::uint8_t kConsumerReportId = 2;
inline constexpr std::uint8_t kEventReportId = 3;
inline constexpr std::uint8_t kFrameReportId = 4;
inline constexpr std::uint16_t kCableRelease = 0x0100;
inline constexpr std::uint16_t kReceiverRelease = 0x0100;
inline constexpr std::uint16_t k4kRelease = 0x0116;
inline constexpr std::uint16_t kHandshakeRelease = 0x0118;
// Interface 0 of the cable mouse is its pointer; interface 1 carries the packets and events.
inline constexpr int kCablePacketInterface = 1;

// The mouse itself: buttons and motion, without report ids.
std::vector<std::uint8_t> PointerDescriptor();
// A vendor collection with a feature report per packet command, and the event collection.
std::vector<std::uint8_t> CablePacketDescriptor(const ModelDescriptor& model,
                                                DeclaredLengths lengths);
// A keyboard and a consumer-control collection, then the kind's input and control collections
// (all on one interface, as on a real receiver).
std::vector<std::uint8_t> ReceiverDescriptor(LinkKind kind, const ModelDescriptor& mouse,
                                             DeclaredLengths lengths);
std::uint16_t ReceiverRelease(LinkKind kind);

} // namespace velqor::emulator
