/*
 * Turns model numbers into descriptors and default profiles, and packets and hex text into byte
 * vectors that tests can compare.
 */
#pragma once

#include "link/protocol/DevicePacket.h"
#include "model/ModelTable.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileRecord.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velqor::test {

// The lookup's result is dereferenced unchecked, so the number must be a known model.
inline const ModelDescriptor& Model(int number) {
    return *ModelByNumber(number);
}

// A freshly reset profile of the model.
inline ProfileRecord DefaultRecord(int number) {
    ProfileRecord record(Model(number));
    ResetProfile(record, Model(number));
    return record;
}

// "04 38 01" -> {0x04, 0x38, 0x01}
inline std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in{std::string(text)};
    unsigned value = 0;
    // Reading stops at the first piece that is not hex, and a piece such as 1FF keeps only its low
    // byte.
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

inline std::vector<std::uint8_t> Bytes(const DevicePacket& packet) {
    return {packet.data().begin(), packet.data().end()};
}

inline std::vector<std::uint8_t> Bytes(const DevicePacket& packet, std::size_t from,
                                       std::size_t count) {
    // from + count must stay within the packet's data.
    const auto data = packet.data().subspan(from, count);
    return {data.begin(), data.end()};
}

} // namespace velqor::test
