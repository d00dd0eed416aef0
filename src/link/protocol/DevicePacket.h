#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velqor {

// First byte of every host-to-mouse packet; also the HID report id on the cable and receiver.
enum DeviceCommand : std::uint8_t {
    CMD_DPI = 0x04,
    CMD_LIGHTING = 0x05,
    CMD_POLLING_RATE = 0x06,
    CMD_OPTION_PAIR = 0x07,
    CMD_KEY_MAP = 0x08,
    CMD_MACRO_PAGE = 0x09,
    CMD_VIBRATION_STRENGTH = 0x0A,
    CMD_COUNTDOWN_END = 0x0B,
    CMD_APPLY_MARK = 0x0C,
    CMD_OLED_IMAGE = 0x0D,
};

// One packet as built, before the sender frames it for a link. Bytes past `length` are zero.
struct DevicePacket {
    static constexpr std::size_t kCapacity = 111; // the longest packet, CMD_MACRO_PAGE

    std::array<std::uint8_t, kCapacity> bytes{};
    std::uint8_t length = 0;

    // Zero-filled packet with byte 0 = command, byte 1 = length, byte 2 = `third`.
    static DevicePacket Make(DeviceCommand command, std::uint8_t length, std::uint8_t third = 0x01);

    DeviceCommand command() const { return static_cast<DeviceCommand>(bytes[0]); }
    std::span<const std::uint8_t> data() const { return {bytes.data(), length}; }
    std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes[i]; }

    // Stores the 16-bit sum of bytes first..last, high byte first, at `at` and `at` + 1.
    void StoreSum16(std::size_t first, std::size_t last, std::size_t at);
    // Stores `value` at `at` and its ones' complement at `at` + 1.
    void StoreWithComplement(std::size_t at, std::uint8_t value);

    bool operator==(const DevicePacket&) const = default;
};

// Plain sum of unsigned bytes, modulo 65536.
std::uint16_t Sum16(std::span<const std::uint8_t> bytes);

} // namespace velqor
