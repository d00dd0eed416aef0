#pragma once

#include "platform/hid/ReportLengths.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velqor::hid {

struct Usage {
    std::uint16_t page = 0;
    std::uint16_t usage = 0;

    friend bool operator==(const Usage&, const Usage&) = default;
};

// One top-level collection of a HID report descriptor: what Windows makes one collection
// device (Colxx) of, with the reports declared inside it.
struct CollectionDescription {
    Usage usage;
    ReportLengths reports;

    friend bool operator==(const CollectionDescription&, const CollectionDescription&) = default;
};

// The top-level collections in descriptor order. A damaged descriptor yields the collections
// found before the damage.
std::vector<CollectionDescription> DescribeCollections(std::span<const std::uint8_t> descriptor);
std::vector<Usage> TopLevelCollections(std::span<const std::uint8_t> descriptor);

} // namespace velqor::hid
