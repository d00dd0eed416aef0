#pragma once

// Building blocks of the stored records: fixed-width fields, UTF-16 text, colours.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace velqor {

static_assert(std::endian::native == std::endian::little,
              "records are stored little-endian and read in place");
static_assert(sizeof(char16_t) == 2);

// A record colour: red, green, blue and a zero byte (red in the lowest byte).
struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t zero;

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};
static_assert(sizeof(Colour) == 4);

inline constexpr Colour kWhite{255, 255, 255, 0};
inline constexpr Colour kBlack{0, 0, 0, 0};

// Lengths of the text fields, in UTF-16 code units (terminator included).
inline constexpr std::size_t kProfileNameUnits = 100;
inline constexpr std::size_t kAppPathUnits = 500;
inline constexpr std::size_t kMacroNameUnits = 50;

inline constexpr std::size_t kAppSlotCount = 9;
inline constexpr std::size_t kKeySlotCount = 24; // key records per profile
inline constexpr std::size_t kButtonCount = 18;  // of which the mouse uses these
inline constexpr std::size_t kDpiLevelCount = 8;
inline constexpr std::size_t kMacroActionCount = 230;
inline constexpr std::size_t kLegacyMacroActionCount = 190;

inline constexpr std::size_t kOledColumns = 126;
inline constexpr std::size_t kOledRows = 80;
inline constexpr std::size_t kOledPixelCount = kOledColumns * kOledRows; // 10080
inline constexpr std::size_t kOledAreaSize = 10240;

} // namespace velqor
