/*
 * Wraps finished packets in the frames of each link and recognises handshake replies. Ordinary
 * packets fit one 4k frame, while a macro page is too long and is cut into three reports or two 4k
 * frames, which the caller requests by number.
 */
#include "link/protocol/LinkFrames.h"

#include <algorithm>

namespace velqor {

namespace {

constexpr std::uint8_t kFrame4kReportId = 0x04;
constexpr std::size_t kMacroChunkBytes = 60;
constexpr std::size_t kMacroBodyStart = 3;
constexpr std::size_t kMacroFirstFrameBytes = 59;
constexpr std::size_t kFrameHead = 3;

// Sums everything before `end`, header included, so the frame must be filled first.
void StoreSum(Frame4k& frame, std::size_t end) {
    const std::uint16_t sum = Sum16({frame.data(), end});
    frame[end] = static_cast<std::uint8_t>(sum >> 8);
    frame[end + 1] = static_cast<std::uint8_t>(sum & 0xFF);
}

} // namespace

MacroReport MacroPageReport(const DevicePacket& page, int chunk) {
    // The 128 bytes from packet byte 3 on, zero past the packet.
    std::array<std::uint8_t, 2 * kMacroChunkBytes + 8> body{};
    std::copy(page.bytes.begin() + kMacroBodyStart, page.bytes.end(), body.begin());

    MacroReport report{};
    report[0] = CMD_MACRO_PAGE;
    // Counts the four header bytes: 4 + 60 is 0x40, and the last chunk's 4 + 8 is 0x0C.
    report[1] = chunk == 2 ? 0x0C : 0x40;
    report[2] = page[2];
    report[3] = static_cast<std::uint8_t>(chunk);
    const std::size_t from = kMacroChunkBytes * static_cast<std::size_t>(chunk);
    // Chunks start at 0, 60 and 120 of the 128 bytes, so the third takes only 8.
    const std::size_t count = std::min(kMacroChunkBytes, body.size() - std::min(from, body.size()));
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(from), count, report.begin() + 4);
    return report;
}

Frame4k FrameFor4k(const DevicePacket& packet) {
    Frame4k frame{};
    const std::size_t length = std::min<std::size_t>(packet.length, kFrame4kSize - kFrameHead - 2);
    frame[0] = kFrame4kReportId;
    // Adds three header and two sum bytes: a 56-byte packet gives 61.
    frame[1] = static_cast<std::uint8_t>(length + 5);
    frame[2] = 0x00;
    std::copy_n(packet.bytes.begin(), length, frame.begin() + kFrameHead);
    StoreSum(frame, length + kFrameHead);
    return frame;
}

Frame4k MacroFrameFor4k(const DevicePacket& page, int frame) {
    Frame4k out{};
    out[0] = kFrame4kReportId;
    if (frame == 0) {
        out[1] = 0x40;
        out[2] = 0x00;
        std::copy_n(page.bytes.begin(), kMacroFirstFrameBytes, out.begin() + kFrameHead);
        StoreSum(out, kFrameHead + kMacroFirstFrameBytes);
    } else {
        // The second frame carries what the first left, 52 bytes, and 52 + 5 is its 0x39.
        const std::size_t rest = DevicePacket::kCapacity - kMacroFirstFrameBytes; // 52
        out[1] = 0x39;
        out[2] = 0x01;
        std::copy_n(page.bytes.begin() + kMacroFirstFrameBytes, rest, out.begin() + kFrameHead);
        StoreSum(out, kFrameHead + rest);
    }
    return out;
}

HandshakeReply ClassifyHandshakeReply(std::span<const std::uint8_t> report) {
    // The size check comes first because bytes 2 and 3 are read.
    if (report.size() < 4 || report[3] != 0x01) {
        return HandshakeReply::None;
    }
    if (report[2] == 0xC0) {
        return HandshakeReply::First;
    }
    return report[2] == 0xC1 ? HandshakeReply::Completion : HandshakeReply::None;
}

} // namespace velqor
