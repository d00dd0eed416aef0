/*
 * Packs the one-byte-per-pixel OLED picture into bits and cuts it into checksummed feature
 * reports. The record overload finds the pixels and passes them to the span overload, which packs
 * once and then builds each image page from its own 126-byte slice.
 */
#include "link/protocol/OledImagePages.h"

#include "link/protocol/DevicePacket.h"

#include <algorithm>

namespace velqor {

namespace {

constexpr std::size_t kBlockSize = kOledImagePageBytes + 2; // data and sum
constexpr std::size_t kChunkPayload = 60;
constexpr std::size_t kReportHead = 4;

// The three reports of one image page.
OledImagePage BuildOledImagePage(const OledPackedImage& packed, std::size_t page) {
    // The sum is appended to the data before cutting, so it travels as the last two payload bytes,
    // high byte first.
    std::array<std::uint8_t, kBlockSize> block{};
    const auto data = std::span(packed).subspan(page * kOledImagePageBytes, kOledImagePageBytes);
    std::ranges::copy(data, block.begin());
    const std::uint16_t sum = Sum16(data);
    block[kOledImagePageBytes] = static_cast<std::uint8_t>(sum >> 8);
    block[kOledImagePageBytes + 1] = static_cast<std::uint8_t>(sum);

    OledImagePage reports{};
    for (std::size_t chunk = 0; chunk < kOledReportsPerPage; ++chunk) {
        OledReport& report = reports[chunk];
        const std::size_t from = chunk * kChunkPayload;
        // The 128-byte block splits into 60, 60 and 8 bytes; the last chunk has 6 data bytes and
        // the sum.
        const std::size_t count = std::min(kChunkPayload, kBlockSize - from);
        // Byte 1 is the used length including the head: 64, 64 and 12. The report array keeps its
        // full size, with zeros behind the short chunk.
        report[0] = CMD_OLED_IMAGE;
        report[1] = static_cast<std::uint8_t>(count == kChunkPayload ? kOledReportSize
                                                                     : kReportHead + count);
        report[2] = static_cast<std::uint8_t>(page);
        report[3] = static_cast<std::uint8_t>(chunk);
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(from), count,
                    report.begin() + kReportHead);
    }
    return reports;
}

} // namespace

OledPackedImage PackOledPixels(std::span<const std::uint8_t, kOledPixelCount> pixels) {
    OledPackedImage packed{};
    for (std::size_t n = 0; n < kOledPixelCount; ++n) {
        if (pixels[n] == 1) {
            // The lowest bit is the first pixel: pixel 10 sets bit 2 of byte 1.
            packed[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
        }
    }
    return packed;
}

OledImagePages BuildOledImagePages(std::span<const std::uint8_t, kOledPixelCount> pixels) {
    const OledPackedImage packed = PackOledPixels(pixels);
    OledImagePages pages{};
    for (std::size_t page = 0; page < kOledImagePageCount; ++page) {
        pages[page] = BuildOledImagePage(packed, page);
    }
    return pages;
}

std::optional<OledImagePages> BuildOledImagePages(const ProfileRecord& record) {
    return record.Visit([](const auto& profile) -> std::optional<OledImagePages> {
        // Decided at compile time for each profile layout, so layouts without the member still
        // compile and give nullopt.
        if constexpr (requires { profile.oledPixels; }) {
            return BuildOledImagePages(
                std::span<const std::uint8_t, kOledPixelCount>(profile.oledPixels));
        }
        return std::nullopt;
    });
}

} // namespace velqor
