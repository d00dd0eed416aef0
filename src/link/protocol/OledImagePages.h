#pragma once

#include "model/ProfileRecord.h"
#include "model/RecordBasics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velqor {

inline constexpr std::size_t kOledPackedSize = 1260;    // eight pixels to a byte
inline constexpr std::size_t kOledImagePageCount = 10;  // display pages of 8 rows
inline constexpr std::size_t kOledImagePageBytes = 126; // packed bytes of one display page
inline constexpr std::size_t kOledReportSize = 64;
inline constexpr std::size_t kOledReportsPerPage = 3;

using OledPackedImage = std::array<std::uint8_t, kOledPackedSize>;
using OledReport = std::array<std::uint8_t, kOledReportSize>;
using OledImagePage = std::array<OledReport, kOledReportsPerPage>;

// Pixel byte n becomes bit n mod 8 of packed byte n / 8; a pixel is lit when its byte is 1.
OledPackedImage PackOledPixels(std::span<const std::uint8_t, kOledPixelCount> pixels);

using OledImagePages = std::array<OledImagePage, kOledImagePageCount>;

// Every CMD_OLED_IMAGE feature report of the picture, in the order they go to the cable: per
// image page 0..9, its 126 packed bytes and their 16-bit sum in three chunks behind a 4-byte head.
OledImagePages BuildOledImagePages(std::span<const std::uint8_t, kOledPixelCount> pixels);
// The picture of a record; none for the layouts without an OLED area.
std::optional<OledImagePages> BuildOledImagePages(const ProfileRecord& record);

} // namespace velqor
