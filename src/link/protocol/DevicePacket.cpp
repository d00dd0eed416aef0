/*
 * Fills in the header and check bytes of a fixed-size packet; the check helpers read or overwrite
 * bytes already in the buffer, so the payload goes in first.
 */
#include "link/protocol/DevicePacket.h"

#include <numeric>

namespace velqor {

DevicePacket DevicePacket::Make(DeviceCommand command, std::uint8_t length, std::uint8_t third) {
    DevicePacket packet;
    packet.length = length;
    packet.bytes[0] = command;
    packet.bytes[1] = length;
    packet.bytes[2] = third;
    return packet;
}

void DevicePacket::StoreSum16(std::size_t first, std::size_t last, std::size_t at) {
    // `last` is inclusive, hence the + 1: 3 to 49 sums 47 bytes.
    const std::uint16_t sum = Sum16(std::span(bytes).subspan(first, last - first + 1));
    bytes[at] = static_cast<std::uint8_t>(sum >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(sum);
}

void DevicePacket::StoreWithComplement(std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    // The cast drops the bits that integer promotion adds: 0x01 is followed by 0xFE.
    bytes[at + 1] = static_cast<std::uint8_t>(~value);
}

std::uint16_t Sum16(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint16_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

} // namespace velqor
