/*
 * Pins the exact bytes that packets take on the 4K link and as macro page reports, and how
 * handshake replies are told apart. Packets come from the real builders or are filled by hand,
 * then go through the framing functions, and no device or clock is involved.
 */
#include "link/protocol/LinkFrames.h"

#include "PacketTestSupport.h"
#include "link/protocol/DevicePackets.h"

#include <gtest/gtest.h>

namespace velqor::test {
namespace {

// The resize fills the tail with zeros, so a frame comparison also checks that the unused bytes
// are zero.
std::vector<std::uint8_t> Padded(std::string_view hex, std::size_t size) {
    std::vector<std::uint8_t> bytes = Hex(hex);
    bytes.resize(size);
    return bytes;
}

TEST(LinkFrames, FourKFramesOfOrdinaryPackets) {
    // Byte 1 counts header, packet and checksum: 3 + 9 + 2 = 14 (0x0E). The checksum is the
    // big-endian sum of the bytes before it, here 0x0121.
    const Frame4k rate = FrameFor4k(BuildPollingRatePacket(Model(9), DefaultRecord(9)));
    EXPECT_EQ(std::vector(rate.begin(), rate.end()),
              Padded("04 0E 00 06 09 01 44 BB 00 00 00 00 01 21", kFrame4kSize));
    const Frame4k mark = FrameFor4k(BuildApplyMarkPacket());
    EXPECT_EQ(std::vector(mark.begin(), mark.end()),
              Padded("04 0F 00 0C 0A 01 FE 01 FE 00 00 00 00 02 27", kFrame4kSize));
    EXPECT_EQ(FrameFor4k(BuildKeyMapPacket(Model(9), DefaultRecord(9)))[1], 64);
}

TEST(LinkFrames, MacroPageChunksAndFrames) {
    DevicePacket page = DevicePacket::Make(CMD_MACRO_PAGE, 111, 7);
    // Each byte holds its own index, so a value in a chunk shows which page offset it came from.
    for (std::size_t i = 3; i < 111; ++i) {
        page[i] = static_cast<std::uint8_t>(i);
    }
    const MacroReport first = MacroPageReport(page, 0);
    EXPECT_EQ(Bytes(page, 0, 1), std::vector<std::uint8_t>{0x09});
    EXPECT_EQ((std::vector<std::uint8_t>{first[0], first[1], first[2], first[3], first[4]}),
              (std::vector<std::uint8_t>{0x09, 0x40, 7, 0, 3}));
    EXPECT_EQ(first[63], 62);
    // The first report carried page bytes 3 to 62, so 48 remain and end at index 51.
    const MacroReport second = MacroPageReport(page, 1);
    EXPECT_EQ(second[4], 63);
    EXPECT_EQ(second[51], 110);
    EXPECT_EQ(second[52], 0);
    const MacroReport third = MacroPageReport(page, 2);
    EXPECT_EQ(third[1], 0x0C);
    EXPECT_TRUE(std::all_of(third.begin() + 4, third.end(), [](auto b) { return b == 0; }));

    // Unlike the reports, these frames carry the page from byte 0: 59 bytes, then the other 52,
    // giving length 3 + 52 + 2 = 57 (0x39).
    const Frame4k a = MacroFrameFor4k(page, 0);
    const Frame4k b = MacroFrameFor4k(page, 1);
    EXPECT_EQ((std::vector<std::uint8_t>{a[0], a[1], a[2], a[3], a[61]}),
              (std::vector<std::uint8_t>{0x04, 0x40, 0x00, 0x09, 58}));
    EXPECT_EQ(Sum16({a.data(), 62}), (a[62] << 8) | a[63]);
    EXPECT_EQ((std::vector<std::uint8_t>{b[0], b[1], b[2], b[3], b[54]}),
              (std::vector<std::uint8_t>{0x04, 0x39, 0x01, 59, 110}));
    EXPECT_EQ(Sum16({b.data(), 55}), (b[55] << 8) | b[56]);
}

TEST(LinkFrames, HandshakeReplies) {
    EXPECT_EQ(ClassifyHandshakeReply(Hex("00 00 C0 01")), HandshakeReply::First);
    EXPECT_EQ(ClassifyHandshakeReply(Hex("00 00 C1 01")), HandshakeReply::Completion);
    // The fourth byte must be present and match too; C1 alone completes nothing.
    EXPECT_EQ(ClassifyHandshakeReply(Hex("00 00 C1 00")), HandshakeReply::None);
    EXPECT_EQ(ClassifyHandshakeReply(Hex("00 00 C1")), HandshakeReply::None);
}

} // namespace
} // namespace velqor::test
