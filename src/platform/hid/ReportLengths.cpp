/*
 * Decides by the first byte, the report id, whether an input report belongs to a collection and
 * how far an outgoing one is padded.
 */
#include "platform/hid/ReportLengths.h"

#include <algorithm>

namespace velqor::hid {

bool ReportLengths::TakesInput(std::span<const std::uint8_t> report) const {
    if (Empty()) {
        return true;
    }
    // A collection that numbers only output or feature reports is not Empty, so it takes no input
    // at all.
    return !report.empty() && input.contains(report[0]);
}

std::vector<std::uint8_t> ReportLengths::Padded(ReportType type,
                                                std::span<const std::uint8_t> report) const {
    std::vector<std::uint8_t> bytes(report.begin(), report.end());
    if (report.empty()) {
        return bytes;
    }
    const auto& declared = type == ReportType::Feature ? feature : output;
    if (const auto it = declared.find(report[0]); it != declared.end()) {
        bytes.resize(std::max(it->second, bytes.size()), 0);
    }
    return bytes;
}

} // namespace velqor::hid
