#pragma once

// The four byte layouts of a profile record and their sizes.

#include <cstddef>
#include <cstdint>

namespace velqor {

enum ProfileLayout : std::uint8_t {
    LAYOUT_COMPACT,  // models 1, 3
    LAYOUT_STANDARD, // models 4 to 10
    LAYOUT_OLED,     // model 2
    LAYOUT_XY,       // model 11
};

struct ProfileLayoutInfo {
    ProfileLayout layout;
    std::size_t recordSize;
    std::size_t keyRecordOffset;
    std::size_t keyRecordSize;
    std::size_t oledAreaOffset; // 0: no OLED area
    std::size_t actionSize;
    std::size_t macroRecordSize;

    constexpr bool HasOledArea() const { return oledAreaOffset != 0; }
    // The header of "pro.data": the current index and five record-sized blocks.
    constexpr std::size_t FileHeaderSize() const { return 4 + 5 * recordSize; }
};

} // namespace velqor
