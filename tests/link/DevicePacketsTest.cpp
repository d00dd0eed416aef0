/*
 * Checks the packets built from a profile record, byte by byte. A table holds the full packets of
 * fresh default profiles, with models that send the same bytes sharing a row, and one test proves
 * that the table covers models 1 to 11. The remaining tests change a few fields of a default
 * record and look at just the bytes these reach, which shows where the models differ and what
 * happens to values out of range. Expected bytes are written as hex text, which Hex turns into the
 * form that Bytes gives for a packet.
 */
#include "link/protocol/DevicePackets.h"

#include "PacketTestSupport.h"
#include "model/FunctionCodes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace velqor {
namespace {

using test::Bytes;
using test::DefaultRecord;
using test::Hex;
using test::Model;

// The packets that one group of models sends for an untouched default profile. Models may share a
// row only if all six entries agree, since the test compares each of them for each model listed.
struct DefaultPackets {
    std::vector<int> models; // models whose fresh profiles send the same bytes
    const char* dpi;
    const char* lighting;
    const char* pollingRate;
    const char* optionPair;
    const char* keyMap;
    const char* vibrationStrength; // "" on models without vibration
};

// The row of model 9 holds the worked example of a freshly reset profile.
const DefaultPackets kDefaultPackets[] = {
    {{1},
     "04 38 01 00 01 3F 00 01 0F 1F 3F 81 03 07 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E 84 00 00 00 00",
     "05 0F 01 03 03 A8 00 FF 00 02 04 01 B3 00 00",
     "06 09 01 04 FB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 0E 00 00 0F 00 "
     "00 05 00 00 06 00 00 3C 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 94",
     ""},
    {{2},
     "04 38 01 01 01 3F 00 00 0F 1F 3F 81 03 57 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E D4 00 00 00 00",
     "05 0F 01 03 03 A8 00 FF 00 02 04 01 B3 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 01 FE 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 01 00 00 3C 00 "
     "00 05 00 00 06 00 00 3C 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 B4",
     "0A 08 1B E4 2A D5 39 C6"},
    {{3},
     "04 38 01 00 01 3F 00 01 0F 1F 3F 81 03 07 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E 84 00 00 00 00",
     "05 0F 01 50 03 A1 00 FF 00 02 04 01 F9 00 00",
     "06 09 01 04 FB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 3C 00 00 01 00 00 3C 00 "
     "00 05 00 00 06 00 00 3C 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 E3",
     ""},
    {{4},
     "04 38 01 00 01 3F 00 01 0F 1F 3F 81 03 07 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E 84 00 00 00 00",
     "05 0F 01 00 03 A8 00 FF 00 02 04 01 B0 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 3C 00 00 01 00 00 3C 00 "
     "00 05 00 00 06 00 00 3C 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 E3",
     ""},
    {{5, 6},
     "04 38 01 00 01 3F 00 01 0F 1F 3F 81 03 07 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E 84 00 00 00 00",
     "05 0F 01 50 03 A1 00 FF 00 02 04 01 F9 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 06 00 00 05 00 "
     "00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 3E",
     ""},
    {{7, 9},
     "04 38 01 01 01 3F 00 00 0F 1F 3F 81 03 57 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E D4 00 00 00 00",
     "05 0F 01 50 03 A1 00 FF 00 02 04 01 F9 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 3C 00 00 06 00 00 05 00 "
     "00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 6D",
     ""},
    {{8},
     "04 38 01 00 01 3F 00 01 0F 1F 3F 81 03 07 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E 84 00 00 00 00",
     "05 0F 01 50 03 A1 00 FF 00 02 04 01 F9 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 05 00 00 06 00 "
     "00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 3E",
     ""},
    {{10},
     "04 38 01 00 00 3F 00 00 20 40 80 64 C8 90 F4 F4 03 06 0C 19 "
     "32 65 01 01 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 12 C0 00 00 00 00",
     "05 0F 01 03 03 A8 00 FF 00 02 04 01 B3 00 00",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 00 FF 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 01 00 00 01 00 "
     "00 05 00 00 06 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 3E",
     ""},
    {{11},
     "04 38 01 01 01 3F 00 0E 0F 1F 3F 81 03 57 09 09 00 00 00 00 "
     "01 02 00 00 02 FF FF 00 00 FF FF 00 FF 00 FF 00 FF 00 00 FF "
     "FF 00 00 FF 40 00 FF FF FF 01 0E E2 00 00 00 00",
     "05 25 01 03 03 A8 00 FF 00 02 04 0F 1F 3F 81 03 57 09 09 00 "
     "00 00 00 01 02 00 00 00 00 00 01 08 01 00 00 03 1A",
     "06 09 01 44 BB 00 00 00 00",
     "07 08 01 FE 01 FE 00 00",
     "08 3B 01 02 00 00 03 00 00 04 00 00 0D 00 00 06 00 00 05 00 "
     "00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 00 00 01 "
     "00 00 01 00 00 01 00 00 01 00 00 09 00 00 0A 00 00 00 3E",
     "0A 08 08 F7 08 F7 08 F7"},
};

class DefaultProfilePackets : public ::testing::TestWithParam<DefaultPackets> {};

// Builds the packets anew for each model of the row, so a model with its own descriptor still has
// to arrive at the shared bytes.
TEST_P(DefaultProfilePackets, MatchTheModelsBytes) {
    const DefaultPackets& expected = GetParam();
    for (int number : expected.models) {
        // Names the model in a failure, as the test name covers the whole row.
        SCOPED_TRACE("model " + std::to_string(number));
        const ModelDescriptor& model = Model(number);
        const ProfileRecord record = DefaultRecord(number);
        EXPECT_EQ(Bytes(BuildDpiPacket(model, record)), Hex(expected.dpi));
        EXPECT_EQ(Bytes(BuildLightingPacket(model, record)), Hex(expected.lighting));
        EXPECT_EQ(Bytes(BuildPollingRatePacket(model, record)), Hex(expected.pollingRate));
        EXPECT_EQ(Bytes(BuildOptionPairPacket(model, record)), Hex(expected.optionPair));
        EXPECT_EQ(Bytes(BuildKeyMapPacket(model, record)), Hex(expected.keyMap));
        const auto vibration = BuildVibrationStrengthPacket(record);
        // Presence is checked first and stops the test on a mismatch: a model without vibration
        // must give no packet at all, not an empty one.
        ASSERT_EQ(vibration.has_value(), *expected.vibrationStrength != '\0');
        if (vibration) {
            EXPECT_EQ(Bytes(*vibration), Hex(expected.vibrationStrength));
        }
    }
}

// Without this a model left out of the table would go untested and nothing would fail.
TEST(DefaultProfilePacketsTable, CoversEveryModelOnce) {
    std::vector<int> models;
    for (const DefaultPackets& row : kDefaultPackets) {
        models.insert(models.end(), row.models.begin(), row.models.end());
    }
    // Rows are grouped by equal bytes and not by number, so the list is sorted before it is
    // compared. Since duplicates stay in, a model listed twice fails as well as a missing one.
    std::ranges::sort(models);
    EXPECT_EQ(models, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// The generated name lists the models of the row, so the row for 7 and 9 becomes Model_7_9. Names
// must be unique, which holds as long as no two rows list the same models.
INSTANTIATE_TEST_SUITE_P(EveryModel, DefaultProfilePackets, ::testing::ValuesIn(kDefaultPackets),
                         [](const auto& info) {
                             std::string name = "Model";
                             for (int number : info.param.models) {
                                 name += "_" + std::to_string(number);
                             }
                             return name;
                         });

// These two take neither model nor record, so their bytes are the same for each device.
TEST(DevicePackets, FixedPackets) {
    EXPECT_EQ(Bytes(BuildApplyMarkPacket()), Hex("0C 0A 01 FE 01 FE 00 00 00 00"));
    EXPECT_EQ(Bytes(BuildCountdownEndPacket()), Hex("0B 08 01 00 00 00 00 00"));
}

// The same settings are packed in different ways by model. Light mode 2 goes in the upper half of
// its byte, as 0x20, on models 3 to 9 and in the lower half, as 0x02, on models 1, 2, 10 and 11.
TEST(DevicePackets, SensorBytesAndLightModeByModel) {
    // With lift 1, angle snap 1, ripple 0, motion sync 0 and light mode 2.
    const struct {
        int model;
        const char* dpiBytes3To7;
        std::uint8_t lightModeByte;
    } cases[] = {
        {1, "01 00 3F 01 00", 0x02},  {2, "10 10 3F 00 00", 0x02},  {3, "01 00 3F 01 00", 0x20},
        {4, "01 00 3F 01 00", 0x20},  {5, "01 00 3F 01 00", 0x20},  {6, "01 00 3F 01 00", 0x20},
        {7, "10 10 3F 00 00", 0x20},  {8, "01 00 3F 01 00", 0x20},  {9, "10 10 3F 00 00", 0x20},
        {10, "10 00 3F 00 00", 0x02}, {11, "10 10 3F 00 0E", 0x02},
    };
    for (const auto& c : cases) {
        ProfileRecord record = DefaultRecord(c.model);
        // The lambda is generic because the models store their records in different layouts; it
        // compiles only while each layout has these five fields.
        record.Visit([](auto& profile) {
            profile.head.liftOption = 1;
            profile.angleSnap = 1;
            profile.ripple = 0;
            profile.motionSync = 0;
            profile.lightMode = 2;
        });
        // The two numbers are the first byte and the count, so this takes bytes 3 to 7.
        EXPECT_EQ(Bytes(BuildDpiPacket(Model(c.model), record), 3, 5), Hex(c.dpiBytes3To7))
            << "model " << c.model;
        EXPECT_EQ(BuildLightingPacket(Model(c.model), record)[3], c.lightModeByte)
            << "model " << c.model;
    }
}

// Levels are stored in steps of 50, and model 10 sends the product: 16 * 50 = 800 = 0x0320, with
// 0x20 among the low bytes from 8 and 0x03 among the high bytes from 16. Lift option 2 appears as
// 0x20 in byte 3, while angle snap is set and still leaves byte 4 at zero.
TEST(DevicePackets, Model10SendsTheDpiItselfAndOnlyTheLiftOption) {
    ProfileRecord record = DefaultRecord(10);
    auto& profile = *record.As<StandardProfile>();
    profile.dpiLevels[2] = 16; // 800 DPI
    profile.head.liftOption = 2;
    profile.angleSnap = 1;
    const DevicePacket packet = BuildDpiPacket(Model(10), record);
    EXPECT_EQ(packet[8 + 2], 0x20);
    EXPECT_EQ(packet[16 + 2], 0x03);
    EXPECT_EQ(packet[3], 0x20);
    EXPECT_EQ(packet[4], 0x00);
    EXPECT_EQ(packet[7], 0x00);
}

// Zero must stay zero in both halves of the level and not wrap to a value such as 0xFFFF.
TEST(DevicePackets, StoredDpiOfZeroGoesAsZero) {
    ProfileRecord record = DefaultRecord(9);
    record.As<StandardProfile>()->dpiLevels[0] = 0;
    const DevicePacket packet = BuildDpiPacket(Model(9), record);
    EXPECT_EQ(packet[8], 0x00);
    EXPECT_EQ(packet[16], 0x00);
}

// Stored values can be anything a 32-bit field holds, so the builders have to give defined bytes
// for the extremes too.
TEST(DevicePackets, ExtremeStoredValuesAreCutToTheirLowBits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    ProfileRecord model10 = DefaultRecord(10);
    auto& standard = *model10.As<StandardProfile>();
    standard.dpiLevels[0] = kMax;
    standard.currentDpiLevel = kMax;
    standard.lightBreathSpeed = kMin;
    standard.rateIndex = kMax;
    const DevicePacket dpi = BuildDpiPacket(Model(10), model10);
    // 0x7FFFFFFF * 50 leaves 0xFFCE in its low 16 bits, which is 65536 - 50: CE goes to the low
    // byte and FF to the high one.
    EXPECT_EQ(dpi[8], 0xCE);
    EXPECT_EQ(dpi[16], 0xFF);
    EXPECT_EQ(dpi[24], 0x00);
    EXPECT_EQ(BuildLightingPacket(Model(10), model10)[4], 0x09);
    // An index outside the list leaves the lower half of the rate byte at zero; an untouched model
    // 10 record sends 44 here.
    EXPECT_EQ(BuildPollingRatePacket(Model(10), model10)[3], 0x40);

    ProfileRecord model2 = DefaultRecord(2);
    auto& oled = *model2.As<OledProfile>();
    oled.dpiLevels[0] = kMin;
    oled.vibrationStrength[0] = kMax;
    EXPECT_EQ(BuildDpiPacket(Model(2), model2)[8], 0x00);
    EXPECT_EQ((*BuildVibrationStrengthPacket(model2))[2], 0x0F); // 3 * (0xFF + 6) mod 256
}

// Byte 3 is the code and byte 4 its complement, so that the two add up to 0xFF, as 0x20 and 0xDF
// do. The codes do not rise with the index, and indexes outside the list, -1 and 1000 here, send
// the same code as index 7.
TEST(DevicePackets, SingleGroupRateCodes) {
    const struct {
        int rateIndex;
        const char* codeAndComplement;
    } cases[] = {{0, "20 DF"}, {3, "04 FB"},  {5, "01 FE"},   {6, "40 BF"},
                 {7, "02 FD"}, {-1, "02 FD"}, {1000, "02 FD"}};
    for (const auto& c : cases) {
        ProfileRecord record = DefaultRecord(1);
        record.As<CompactProfile>()->rateIndex = c.rateIndex;
        EXPECT_EQ(Bytes(BuildPollingRatePacket(Model(1), record), 3, 2), Hex(c.codeAndComplement))
            << "rate index " << c.rateIndex;
    }
}

TEST(DevicePackets, Model11RateCodeFollowsTheWorkModeAndBluetoothHidesIt) {
    ProfileRecord record = DefaultRecord(11);
    auto& profile = *record.As<XyProfile>();
    profile.workMode = 2;
    profile.rateIndexHuoli = 1;
    profile.rateIndex = 3;
    EXPECT_EQ(Bytes(BuildPollingRatePacket(Model(11), record), 3, 2), Hex("44 BB"));
    // The work mode travels in byte 29 of the lighting packet.
    EXPECT_EQ(BuildLightingPacket(Model(11), record)[29], 2);
    // The link state is passed as an option and is no part of the record, so the same record gives
    // two different packets.
    const DevicePacket overBluetooth = BuildLightingPacket(Model(11), record, {.bleLinkUp = true});
    EXPECT_EQ(overBluetooth[29], 0);
    // The sum covers bytes 3 to 34 and is stored high byte first. Byte 29 lies within that range,
    // so it has to be cleared before the sum is taken, or the packet would carry the sum of the
    // old mode.
    EXPECT_EQ(overBluetooth.bytes[35] << 8 | overBluetooth.bytes[36],
              Sum16(overBluetooth.data().subspan(3, 32)));
}

// One level is split over two packets, so both must be sent when it changes. That is why change
// detection expects DPI and lighting together for the mode.
TEST(DevicePackets, Model11XyLevelsSendXInDpiAndYInLighting) {
    ProfileRecord record = DefaultRecord(11);
    auto& profile = *record.As<XyProfile>();
    profile.dpiXyMode[1] = 1;
    profile.dpiX[1] = 0x101; // goes as 0x100
    profile.dpiY[1] = 21;    // goes as 20
    const DevicePacket dpi = BuildDpiPacket(Model(11), record);
    // X goes out one lower than stored, 0x101 as 0x100, so the low byte is 00 and the high byte
    // 01.
    EXPECT_EQ(dpi[8 + 1], 0x00);
    EXPECT_EQ(dpi[16 + 1], 0x01);
    const DevicePacket lighting = BuildLightingPacket(Model(11), record);
    // Y follows the same rule, 21 as 20, with its low bytes from 11 and its high bytes from 19.
    EXPECT_EQ(lighting[11 + 1], 20);
    EXPECT_EQ(lighting[19 + 1], 0);
    EXPECT_EQ(lighting[11 + 0], 15); // level 0 keeps its common value
    // Marks which levels use separate values: level 1 is bit 1, hence 0x02.
    EXPECT_EQ(lighting[34], 0x02);
}

// The vibration flags are stored in the record either way; on model 2 they are held back until the
// battery status nibble passed as an option is 1. Model 11 sends them without any nibble.
TEST(DevicePackets, Model2SendsVibrationBitsOnlyAfterANibbleOfOne) {
    const ProfileRecord model2 = DefaultRecord(2);
    EXPECT_EQ(BuildDpiPacket(Model(2), model2)[7], 0x00);
    EXPECT_EQ(BuildDpiPacket(Model(2), model2, {.batteryStatusNibble = 2})[7], 0x00);
    EXPECT_EQ(BuildDpiPacket(Model(2), model2, {.batteryStatusNibble = 1})[7], 0x0E);
    EXPECT_EQ(BuildDpiPacket(Model(11), DefaultRecord(11))[7], 0x0E);
}

// The three key-map bytes of slot `slot` after `edit` on a default profile of `model`.
template <class P, class Edit>
std::vector<std::uint8_t> KeyBytes(int model, std::size_t slot, Edit edit) {
    // P must be the layout of the given model, because the result of As<P>() is used without a
    // check.
    ProfileRecord record = DefaultRecord(model);
    edit(record.As<P>()->keys[slot]);
    // Three bytes come before the first slot and each slot takes three, so slot 4 starts at byte 3
    // + 3 * 4 = 15.
    return Bytes(BuildKeyMapPacket(Model(model), record), 3 + 3 * slot, 3);
}

// The middle byte holds the modifiers in its low bits and, on models 2 and 11, the key vibration
// in its top two: Ctrl is 0x01 and strength 2 adds 0xC0, giving C1. Model 9 has the field but does
// not send it, so 01 remains. The last case shows that vibration is also added to a button that is
// not a keyboard key.
TEST(DevicePackets, KeyboardKeyCarriesModifiersUsageAndKeyVibration) {
    const auto ctrlA = [](auto& key) {
        key.functionCode = FN_KEYBOARD_KEY;
        key.modifiers = KEY_MOD_CTRL;
        key.usage = 0x04;
        key.keyVibration = 2;
    };
    EXPECT_EQ(KeyBytes<OledProfile>(2, 0, ctrlA), Hex("11 C1 04"));
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 0, ctrlA), Hex("11 01 04"));
    EXPECT_EQ(KeyBytes<XyProfile>(11, 0, [](auto& key) { key.keyVibration = 1; }), Hex("02 40 00"));
}

// The last byte gives the page and depends on slot and model: slot 4 on model 9 gives 0x15 = 21 =
// 1 + 4 * 5, and slot 7 on model 11 gives 0x47 = 71 = 1 + 7 * 10. Both macro functions point at
// the same page, while model 1 sends zero.
TEST(DevicePackets, MacroButtonsPointAtTheirSlotsFirstPage) {
    const auto macro = [](auto& key) { key.functionCode = FN_MACRO; };
    const auto leftMacro = [](auto& key) { key.functionCode = FN_LEFT_MACRO; };
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 4, macro), Hex("12 00 15"));
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 4, leftMacro), Hex("3A 00 15"));
    EXPECT_EQ(KeyBytes<CompactProfile>(1, 4, macro), Hex("12 00 00"));
    EXPECT_EQ(KeyBytes<XyProfile>(11, 7, macro), Hex("12 00 47"));
}

// Models 1 and 5 ignore the stored easy-aim level and send 3, whereas models 9 and 11 send the
// level less one, so 6 goes as 5. The fire interval is sent as stored on model 9 and as zero on
// model 1.
TEST(DevicePackets, FireAndEasyAimSendTheirParametersFromModel6On) {
    const auto fire = [](auto& key) {
        key.functionCode = FN_FIRE_BUTTON;
        key.fireInterval = 5;
    };
    const auto easyAim = [](auto& key) {
        key.functionCode = FN_EASY_AIM;
        key.easyAimLevel = 6;
    };
    EXPECT_EQ(KeyBytes<CompactProfile>(1, 2, fire), Hex("08 00 00"));
    EXPECT_EQ(KeyBytes<CompactProfile>(1, 2, easyAim), Hex("10 00 03"));
    EXPECT_EQ(KeyBytes<StandardProfile>(5, 2, easyAim), Hex("10 00 03"));
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 2, fire), Hex("08 00 05"));
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 2, easyAim), Hex("10 00 05"));
    EXPECT_EQ(KeyBytes<XyProfile>(11, 2, easyAim), Hex("10 00 05"));
}

// The function code itself is dropped too, so the button gets three zeros. This holds for a named
// function such as FN_TASK_VIEW as well as for a number like 200.
TEST(DevicePackets, CodesWithoutARowSendZeros) {
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 0, [](auto& key) { key.functionCode = FN_TASK_VIEW; }),
              Hex("00 00 00"));
    EXPECT_EQ(KeyBytes<StandardProfile>(9, 0, [](auto& key) { key.functionCode = 200; }),
              Hex("00 00 00"));
}

// On model 11 the first entry alone sets all three pairs: just that one is changed here, and each
// pair becomes 0A with its complement F5.
TEST(DevicePackets, VibrationStrengths) {
    ProfileRecord model11 = DefaultRecord(11);
    model11.As<XyProfile>()->vibrationStrength[0] = 3;
    EXPECT_EQ(Bytes(*BuildVibrationStrengthPacket(model11)), Hex("0A 08 0A F5 0A F5 0A F5"));
    EXPECT_FALSE(BuildVibrationStrengthPacket(DefaultRecord(9)).has_value());
}

// The stored index picks from a list, so it must be limited before use. Indexes 8 and 9 give the
// same packet as 7, and -5 falls to the low end, 02 with its complement FD.
TEST(DevicePackets, Model11StrengthIndexOutsideItsListIsClamped) {
    const struct {
        int index;
        const char* packet;
    } cases[] = {{7, "0A 08 1E E1 1E E1 1E E1"},
                 {8, "0A 08 1E E1 1E E1 1E E1"},
                 {9, "0A 08 1E E1 1E E1 1E E1"},
                 {-5, "0A 08 02 FD 02 FD 02 FD"}};
    for (const auto& c : cases) {
        ProfileRecord record = DefaultRecord(11);
        record.As<XyProfile>()->vibrationStrength[0] = c.index;
        EXPECT_EQ(Bytes(*BuildVibrationStrengthPacket(record)), Hex(c.packet)) << c.index;
    }
}

} // namespace
} // namespace velqor
