#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velqor::hid {

struct Usage {
    std::uint16_t page = 0;
    std::uint16_t usage = 0;

    friend bool operator==(const Usage&, const Usage&) = default;
};

// The usage of each top-level collection of a HID report descriptor, in descriptor order:
// what Windows makes one collection device (Colxx) of. A damaged descriptor yields the
// collections found before the damage.
std::vector<Usage> TopLevelCollections(std::span<const std::uint8_t> descriptor);

} // namespace velqor::hid
