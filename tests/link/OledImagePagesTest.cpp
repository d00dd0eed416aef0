/*
 * Checks how one byte per pixel is packed into bits, and how the packed picture is cut into ten
 * pages of three reports. PackOledPixels gives 1260 bytes, 126 for each page. BuildOledImagePages
 * puts 60 of them into each of the first two reports, and the last 6 with a two-byte sum into the
 * third.
 */
#include "link/protocol/OledImagePages.h"

#include "PacketTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace velqor {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Nothing is copied: the vector must outlive the span and hold kOledPixelCount bytes, as the
// extent is fixed.
std::span<const std::uint8_t, kOledPixelCount> View(const Pixels& pixels) {
    return std::span<const std::uint8_t, kOledPixelCount>(pixels.data(), kOledPixelCount);
}

// Pixel (x, y) lives at byte (y / 8 * 126 + x) * 8 + y % 8.
std::size_t PixelIndex(std::size_t x, std::size_t y) {
    return (y / 8 * 126 + x) * 8 + y % 8;
}

TEST(OledImagePages, PacksEightPixelsToAByteByColumnOfEachPage) {
    Pixels pixels(kOledPixelCount, 0);
    // (10 / 8 * 126 + 3) * 8 + 2 = 1034, which is bit 2 of packed byte 129, hence 0x04.
    pixels[PixelIndex(3, 10)] = 1;
    const OledPackedImage packed = PackOledPixels(View(pixels));
    for (std::size_t i = 0; i < packed.size(); ++i) {
        EXPECT_EQ(packed[i], i == 129 ? 0x04 : 0x00) << "packed byte " << i;
    }
}

TEST(OledImagePages, DarkPageZeroHasThreeChunksWithZeroSum) {
    const Pixels pixels(kOledPixelCount, 0);
    const auto pages = BuildOledImagePages(View(pixels));
    // Byte 1 of a head is the used length: 0x40 is 4 + 60, and 0x0C is 4 + 6 data bytes + 2 for
    // the sum.
    const std::uint8_t heads[3][4] = {
        {0x0D, 0x40, 0x00, 0x00}, {0x0D, 0x40, 0x00, 0x01}, {0x0D, 0x0C, 0x00, 0x02}};
    for (std::size_t chunk = 0; chunk < 3; ++chunk) {
        const OledReport& report = pages[0][chunk];
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(report[i], heads[chunk][i]);
        }
        for (std::size_t i = 4; i < kOledReportSize; ++i) {
            EXPECT_EQ(report[i], 0) << "chunk " << chunk << " byte " << i;
        }
    }
}

TEST(OledImagePages, LitPageNineCarriesItsSumAfterTheLastDataBytes) {
    const Pixels pixels(kOledPixelCount, 1);
    const auto pages = BuildOledImagePages(View(pixels));
    const OledImagePage& page = pages[9];
    for (std::size_t chunk = 0; chunk < 2; ++chunk) {
        EXPECT_EQ(page[chunk][2], 9);
        for (std::size_t i = 4; i < kOledReportSize; ++i) {
            EXPECT_EQ(page[chunk][i], 0xFF);
        }
    }
    // 126 bytes of 0xFF add up to 32130 = 0x7D82, stored high byte first; the heads are not part
    // of it.
    const std::uint8_t tail[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7D, 0x82};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(page[2][4 + i], tail[i]);
    }
    for (std::size_t i = 12; i < kOledReportSize; ++i) {
        EXPECT_EQ(page[2][i], 0);
    }
}

TEST(OledImagePages, OnlyAPixelByteOfOneCountsAsLit) {
    Pixels pixels(kOledPixelCount, 0);
    // A 2 leaves bit 0 clear, so the packed byte is 0x02 from pixel 1 alone and not 0x03.
    pixels[0] = 2;
    pixels[1] = 1;
    EXPECT_EQ(PackOledPixels(View(pixels))[0], 0x02);
}

TEST(OledImagePages, RecordsWithAnOledAreaGiveTheirPicture) {
    ProfileRecord model11 = test::DefaultRecord(11);
    model11.As<XyProfile>()->oledPixels[PixelIndex(125, 79)] = 1;
    const auto pages = BuildOledImagePages(model11);
    ASSERT_TRUE(pages.has_value());
    // Packed byte 1259 is the last data byte of page 9: chunk 2, report byte 4 + 5.
    EXPECT_EQ((*pages)[9][2][9], 0x80);
    EXPECT_EQ((*pages)[9][2][11], 0x80); // the sum's low byte
    EXPECT_TRUE(BuildOledImagePages(test::DefaultRecord(2)).has_value());
    EXPECT_FALSE(BuildOledImagePages(test::DefaultRecord(9)).has_value());
}

} // namespace
} // namespace velqor
