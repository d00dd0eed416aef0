#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace velqor::hid {

enum class ReportType { Input, Output, Feature };

// The reports that one top-level collection declares, by report id, each with its length in
// bytes as hidraw moves it: the report id in front, then the report's data. Only numbered
// reports are listed; a collection without report ids lists none.
struct ReportLengths {
    std::map<std::uint8_t, std::size_t> input;
    std::map<std::uint8_t, std::size_t> output;
    std::map<std::uint8_t, std::size_t> feature;

    bool Empty() const { return input.empty() && output.empty() && feature.empty(); }
    // Whether an input report read from the node belongs to this collection. A collection that
    // declares no numbered reports takes every report, as nothing tells them apart.
    bool TakesInput(std::span<const std::uint8_t> report) const;
    // An output or feature report as it goes out: zero-padded to the declared length of its
    // report id, as Windows sends it; unchanged when that is not longer.
    std::vector<std::uint8_t> Padded(ReportType type, std::span<const std::uint8_t> report) const;

    friend bool operator==(const ReportLengths&, const ReportLengths&) = default;
};

} // namespace velqor::hid
