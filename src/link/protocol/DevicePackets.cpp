/*
 * Turns a profile record into the packets the mouse understands, one builder per kind of setting.
 * Each public builder that takes a record uses Visit to reach the typed profile, and a template
 * then fills the bytes, using requires checks to include what only some layouts have. The model's
 * packetFormat settles differences that the layout alone does not show. Nothing here sends or
 * keeps anything, so equal inputs give equal packets. Longer packets end their payload with a
 * 16-bit sum, while short ones follow each value with its complement.
 */
#include "link/protocol/DevicePackets.h"

#include "model/FunctionCodes.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace velqor {

namespace {

constexpr std::uint8_t kDpiLength = 56;
constexpr std::uint8_t kLightingLength = 15;
constexpr std::uint8_t kXyLightingLength = 37;
constexpr std::uint8_t kPollingRateLength = 9;
constexpr std::uint8_t kOptionPairLength = 8;
constexpr std::uint8_t kKeyMapLength = 59;
constexpr std::uint8_t kVibrationStrengthLength = 8;
constexpr std::uint8_t kCountdownEndLength = 8;
constexpr std::uint8_t kApplyMarkLength = 10;

// Keeps the low eight bits, so values outside 0 to 255 wrap: -1 becomes 0xFF and 256 becomes 0.
template <class T>
std::uint8_t Byte(T value) {
    return static_cast<std::uint8_t>(value);
}

// Moves the low four bits into the upper half and drops the rest: 3 gives 0x30, and 0x13 gives
// 0x30 as well.
std::uint8_t HighHalf(std::int32_t value) {
    return Byte(static_cast<std::uint32_t>(value) << 4);
}

// Element k sets bit k only if it is exactly 1, so {1, 0, 1, 2} gives 0x05. Elements past the
// eighth have no bit in the result.
template <class Flags>
std::uint8_t BitsOfOnes(const Flags& flags) {
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < std::size(flags); ++k) {
        if (flags[k] == 1) {
            bits |= Byte(1u << k);
        }
    }
    return bits;
}

// Eight 16-bit values: the low bytes at `at`, the high bytes eight further on.
void StoreSplitValues(DevicePacket& packet, std::size_t at, const std::array<int, 8>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        packet[at + k] = Byte(values[k]);
        packet[at + 8 + k] = Byte(values[k] >> 8);
    }
}

// Byte arithmetic works on a field's low byte, so no stored value can overflow it.
std::uint8_t LowPlus(std::int32_t field, int n) {
    // The result wraps to a byte again: a field of -1 counts as 255, and adding 1 gives 0.
    return Byte(Byte(field) + n);
}

// A level in units of 50 DPI goes as that minus one; a stored 0 goes as 0.
int FiftiesMinusOne(std::int32_t units) {
    // 800 DPI is stored as 16 and goes as 15. Negative values go as 0 too.
    return units > 0 ? units - 1 : 0;
}

// Multiplies unsigned, so a large stored value wraps instead of overflowing, and keeps the 16 bits
// that a split value can carry. 16 units give 800, or 0x0320, sent as low byte 0x20 and high byte
// 0x03.
int DpiOf(std::int32_t units) {
    return static_cast<int>(static_cast<std::uint32_t>(units) * 50u & 0xFFFFu);
}

// Gives the X value of a level whose axes are set separately; other levels have one value for both
// axes. The matching Y value goes out in the lighting packet.
template <class P>
int DpiUnitsOfLevel(const P& profile, std::size_t k) {
    if constexpr (requires { profile.dpiXyMode; }) {
        if (profile.dpiXyMode[k] != 0) {
            return profile.dpiX[k];
        }
    }
    return profile.dpiLevels[k];
}

// Checks in debug builds that the record fits the model, since the packet mixes the model's format
// with the profile's fields. The cast keeps the parameter used when assert is compiled out.
template <class P>
void AssertLayout(const ModelDescriptor& model) {
    assert(model.profileLayout == P::kLayout);
    (void)model;
}

// The three bytes of one button: its table row, then what the code itself carries.
template <class Key>
DeviceFunctionBytes DeviceKeyBytes(const ModelDescriptor& model, const FunctionCodeTable& table,
                                   const Key& key, std::size_t slot) {
    DeviceFunctionBytes bytes = LookUpFunctionCode(table, key.functionCode);
    const bool sendsParameters = model.keyPage.sendsKeyParameters;
    switch (key.functionCode) {
    case FN_KEYBOARD_KEY:
        bytes.modifiers = key.modifiers;
        bytes.parameter = key.usage;
        break;
    case FN_MACRO:
    case FN_LEFT_MACRO:
        bytes.modifiers = 0;
        // A macro button names the page where its macro starts, which depends on the button's slot
        // and not on the key record.
        bytes.parameter = Byte(model.firstMacroPage[slot]);
        break;
    case FN_FIRE_BUTTON:
        // Models that do not send key parameters keep the bytes from the table row.
        if (sendsParameters) {
            bytes.modifiers = 0;
            bytes.parameter = key.fireInterval;
        }
        break;
    case FN_EASY_AIM:
        if (sendsParameters) {
            bytes.modifiers = 0;
            // Levels count from 1 in the record and from 0 in the packet, so level 1 goes as 0.
            bytes.parameter = Byte(key.easyAimLevel - 1);
        }
        break;
    default:
        break;
    }
    // Has to follow the switch, whose cases assign modifiers and would erase these bits. Setting 1
    // adds bit 6, setting 2 adds bits 6 and 7, and other values add nothing.
    if (model.hasOledPage) {
        if (key.keyVibration == 1) {
            bytes.modifiers |= 0x40;
        } else if (key.keyVibration == 2) {
            bytes.modifiers |= 0xC0;
        }
    }
    return bytes;
}

// Indexed by rateIndex, so the order matters: index 0 sends 0x20 and index 6 sends 0x40.
constexpr std::array<std::uint8_t, 7> kSingleGroupRateCodes{0x20, 0x10, 0x08, 0x04,
                                                            0x02, 0x01, 0x40};
// Sent for an index outside the list; it equals the code of index 4.
constexpr std::uint8_t kSingleGroupFallbackCode = 0x02;

// Model 11 sends element 0 as an index into this list.
constexpr std::array<std::uint8_t, 8> kXyVibrationStrengths{2, 4, 8, 10, 15, 20, 25, 30};

// Bytes 3 to 49 hold the payload and 50 to 51 its sum; the last four of the 56 bytes stay zero.
template <class P>
DevicePacket DpiPacket(const ModelDescriptor& model, const P& profile,
                       const PacketContext& context) {
    AssertLayout<P>(model);
    const PacketFormat& format = model.packetFormat;
    DevicePacket packet = DevicePacket::Make(CMD_DPI, kDpiLength);

    std::uint8_t vibrationBits = 0;
    if constexpr (requires { profile.vibrationFlags; }) {
        // With WhenBatteryNibbleIsOne the flags go out only while the last battery report had 1 in
        // its upper half; otherwise byte 7 is 0 in the packed format.
        const bool send = format.vibrationBits == DpiVibrationBits::Always ||
                          (format.vibrationBits == DpiVibrationBits::WhenBatteryNibbleIsOne &&
                           context.batteryStatusNibble == 1);
        vibrationBits = send ? BitsOfOnes(profile.vibrationFlags) : 0;
    }
    const std::int32_t lift = profile.head.liftOption;
    switch (format.sensorBytes) {
    case DpiSensorBytes::AngleRippleAngleMotion:
        packet[3] = Byte(profile.angleSnap);
        packet[4] = Byte(profile.ripple);
        packet[6] = Byte(profile.angleSnap);
        packet[7] = Byte(profile.motionSync);
        break;
    case DpiSensorBytes::PackedLiftAndAngle:
        // Two settings share each byte, so ripple and motionSync must stay within 0 to 15 or they
        // would run into the upper half. Lift 1 with ripple 1 gives 0x11.
        packet[3] = HighHalf(lift) | Byte(profile.ripple);
        packet[4] = HighHalf(profile.angleSnap) | Byte(profile.motionSync);
        packet[7] = vibrationBits;
        break;
    case DpiSensorBytes::LiftOnly:
        packet[3] = HighHalf(lift);
        break;
    }
    packet[5] = BitsOfOnes(profile.dpiLevelEnabled);

    std::array<int, 8> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int units = DpiUnitsOfLevel(profile, k);
        values[k] = format.dpiValues == DpiValueUnits::Dpi ? DpiOf(units) : FiftiesMinusOne(units);
    }
    // Low bytes land in 8 to 15, high bytes in 16 to 23.
    StoreSplitValues(packet, 8, values);
    // The current level counts from 0 in the record and from 1 in the packet.
    packet[24] = LowPlus(profile.currentDpiLevel, 1);
    for (std::size_t k = 0; k < 8; ++k) {
        const Colour& colour = profile.dpiLevelColors[k];
        packet[25 + 3 * k] = colour.red;
        packet[26 + 3 * k] = colour.green;
        packet[27 + 3 * k] = colour.blue;
    }
    packet[49] = 0x01;
    // Must come after all the writes to bytes 3 to 49, or the sum would not match.
    packet.StoreSum16(3, 49, 50);
    return packet;
}

template <class P>
DevicePacket LightingPacket(const ModelDescriptor& model, const P& profile,
                            const PacketContext& context) {
    AssertLayout<P>(model);
    constexpr bool kXy = requires {
        profile.dpiY;
    };
    DevicePacket packet =
        DevicePacket::Make(CMD_LIGHTING, kXy ? kXyLightingLength : kLightingLength);

    const std::int32_t mode = profile.lightMode;
    packet[3] = model.packetFormat.lightModeInHighHalf ? HighHalf(mode) : Byte(mode);
    // sleepValue is split: its upper half goes here and its lower half into byte 5. The speed is
    // reversed, so it must be 0 to 9 to stay in the lower half. With sleepValue 0x25, speed 3 and
    // mode 2, byte 4 is 0x26 and byte 5 is 0x58.
    packet[4] = Byte((profile.sleepValue & 0xF0) | Byte(9 - Byte(profile.lightBreathSpeed)));
    // Only modes 1 and 5 send the stored brightness; the others send a fixed 8.
    packet[5] =
        HighHalf(profile.sleepValue) | Byte(mode == 1 || mode == 5 ? profile.lightBrightness : 8);
    packet[6] = profile.lightColor.red;
    packet[7] = profile.lightColor.green;
    packet[8] = profile.lightColor.blue;
    packet[9] = Byte(profile.xiumianValue);
    packet[10] = Byte(profile.debounceValue);
    if constexpr (kXy) {
        std::array<int, 8> yValues{};
        for (std::size_t k = 0; k < yValues.size(); ++k) {
            // A level without separate axes repeats its common value as Y. These values use units
            // of 50 DPI minus one whatever packetFormat.dpiValues says.
            yValues[k] =
                FiftiesMinusOne(profile.dpiXyMode[k] == 0 ? profile.dpiLevels[k] : profile.dpiY[k]);
        }
        StoreSplitValues(packet, 11, yValues);
        packet[27] = profile.angleTuneEnabled;
        packet[28] = profile.angleTuneValue;
        packet[29] = context.bleLinkUp ? 0 : profile.workMode;
        packet[30] = profile.moveWakeup;
        packet[31] = profile.rfPower != 0 ? 15 : 8;
        packet[32] = profile.glassMode;
        packet[33] = profile.noDeepSleep;
        packet[34] = BitsOfOnes(profile.dpiXyMode);
        packet.StoreSum16(3, 34, 35);
    } else {
        (void)context;
        // The shorter form sums bytes 3 to 10 into 11 and 12, leaving 13 and 14 zero.
        packet.StoreSum16(3, 10, 11);
    }
    return packet;
}

template <class P>
DevicePacket PollingRatePacket(const ModelDescriptor& model, const P& profile) {
    AssertLayout<P>(model);
    std::uint8_t code = 0;
    if constexpr (requires { profile.rateIndexHighSpeed; }) {
        // Layouts with two rates pack both into one byte, high-speed rate in the upper half. This
        // value stands unless workMode is 1 to 4.
        int high = LowPlus(profile.rateIndexHighSpeed, 1);
        if constexpr (requires { profile.workMode; }) {
            // Each work mode has its own index and its own starting point, so index 0 sends 1, 3,
            // 4 or 4 for modes 1 to 4. With mode 3, rateIndexChaohe 1 and rateIndex 3, the halves
            // are 5 and 4 and the code is 0x54.
            switch (profile.workMode) {
            case 1:
                high = profile.rateIndexOffice + 1;
                break;
            case 2:
                high = profile.rateIndexHuoli + 3;
                break;
            case 3:
                high = profile.rateIndexChaohe + 4;
                break;
            case 4:
                high = profile.rateIndexGaming + 4;
                break;
            default:
                break;
            }
        }
        code = HighHalf(high) | LowPlus(profile.rateIndex, 1);
    } else {
        const std::int32_t index = profile.rateIndex;
        // The range check comes before the cast, because a negative index would turn into a huge
        // unsigned one.
        code = index >= 0 && index < static_cast<int>(kSingleGroupRateCodes.size())
                   ? kSingleGroupRateCodes[static_cast<std::size_t>(index)]
                   : kSingleGroupFallbackCode;
    }
    DevicePacket packet = DevicePacket::Make(CMD_POLLING_RATE, kPollingRateLength);
    packet.StoreWithComplement(3, code);
    return packet;
}

template <class P>
DevicePacket OptionPairPacket(const ModelDescriptor& model, const P& profile) {
    AssertLayout<P>(model);
    DevicePacket packet = DevicePacket::Make(CMD_OPTION_PAIR, kOptionPairLength);
    // Overwrites the 0x01 that Make put in byte 2; in this packet the first value starts there.
    packet.StoreWithComplement(2, Byte(profile.optionPairValue));
    if constexpr (requires { profile.vibrationMode; }) {
        packet.StoreWithComplement(4, Byte(profile.vibrationMode));
    } else {
        // Layouts without the mode still send a valid pair, 0x00 and 0xFF, rather than two zeros.
        packet.StoreWithComplement(4, 0x00);
    }
    return packet;
}

template <class P>
DevicePacket KeyMapPacket(const ModelDescriptor& model, const P& profile) {
    AssertLayout<P>(model);
    DevicePacket packet = DevicePacket::Make(CMD_KEY_MAP, kKeyMapLength);
    const FunctionCodeTable& table = FunctionCodeTableFor(model);
    for (std::size_t k = 0; k < kButtonCount; ++k) {
        const DeviceFunctionBytes bytes = DeviceKeyBytes(model, table, profile.keys[k], k);
        packet[3 + 3 * k] = bytes.function;
        packet[4 + 3 * k] = bytes.modifiers;
        packet[5 + 3 * k] = bytes.parameter;
    }
    // The sum covers 54 bytes, which is 18 buttons of three bytes. These bounds, kKeyMapLength and
    // kButtonCount have to change together.
    packet.StoreSum16(3, 56, 57);
    return packet;
}

DevicePacket VibrationStrengthPacket(const OledProfile& profile) {
    DevicePacket packet = DevicePacket::Make(CMD_VIBRATION_STRENGTH, kVibrationStrengthLength);
    constexpr int kOffsets[3] = {6, 11, 16};
    // Each element has its own offset before it is tripled, so three stored zeros go as 18, 33 and
    // 48.
    for (std::size_t i = 0; i < 3; ++i) {
        packet.StoreWithComplement(2 + 2 * i,
                                   Byte(3 * LowPlus(profile.vibrationStrength[i], kOffsets[i])));
    }
    return packet;
}

DevicePacket VibrationStrengthPacket(const XyProfile& profile) {
    // Values outside the list go to its nearest end: -1 sends 2 and 99 sends 30. Only element 0 is
    // read, and all three pairs carry the same strength.
    const auto index =
        std::clamp<std::int32_t>(profile.vibrationStrength[0], 0, kXyVibrationStrengths.size() - 1);
    const std::uint8_t strength = kXyVibrationStrengths[static_cast<std::size_t>(index)];
    DevicePacket packet = DevicePacket::Make(CMD_VIBRATION_STRENGTH, kVibrationStrengthLength);
    for (std::size_t i = 0; i < 3; ++i) {
        packet.StoreWithComplement(2 + 2 * i, strength);
    }
    return packet;
}

} // namespace

DevicePacket BuildDpiPacket(const ModelDescriptor& model, const ProfileRecord& record,
                            const PacketContext& context) {
    return record.Visit([&](const auto& profile) { return DpiPacket(model, profile, context); });
}

DevicePacket BuildLightingPacket(const ModelDescriptor& model, const ProfileRecord& record,
                                 const PacketContext& context) {
    return record.Visit(
        [&](const auto& profile) { return LightingPacket(model, profile, context); });
}

DevicePacket BuildPollingRatePacket(const ModelDescriptor& model, const ProfileRecord& record) {
    return record.Visit([&](const auto& profile) { return PollingRatePacket(model, profile); });
}

DevicePacket BuildOptionPairPacket(const ModelDescriptor& model, const ProfileRecord& record) {
    return record.Visit([&](const auto& profile) { return OptionPairPacket(model, profile); });
}

DevicePacket BuildKeyMapPacket(const ModelDescriptor& model, const ProfileRecord& record) {
    return record.Visit([&](const auto& profile) { return KeyMapPacket(model, profile); });
}

std::optional<DevicePacket> BuildVibrationStrengthPacket(const ProfileRecord& record) {
    return record.Visit([](const auto& profile) -> std::optional<DevicePacket> {
        // Having a matching overload above decides whether a layout gets the packet, so a new
        // layout needs only its own overload.
        if constexpr (requires { VibrationStrengthPacket(profile); }) {
            return VibrationStrengthPacket(profile);
        }
        return std::nullopt;
    });
}

DevicePacket BuildCountdownEndPacket() {
    // The header is the whole message: 0x0B, 0x08, 0x01 and then zeros.
    return DevicePacket::Make(CMD_COUNTDOWN_END, kCountdownEndLength);
}

DevicePacket BuildApplyMarkPacket() {
    DevicePacket packet = DevicePacket::Make(CMD_APPLY_MARK, kApplyMarkLength);
    // The pair replaces the third byte from Make, so the packet starts 0x0C, 0x0A, 0x01, 0xFE,
    // 0x01, 0xFE.
    packet.StoreWithComplement(2, 0x01);
    packet.StoreWithComplement(4, 0x01);
    return packet;
}

} // namespace velqor
