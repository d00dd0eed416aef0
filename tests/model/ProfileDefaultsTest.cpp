/*
 * Checks what a reset writes into a profile record, for models of different layouts. Fields are
 * read through the layout's struct and also as integers at fixed byte offsets, so a struct member
 * that moved would not go unnoticed. The last test resets a used record and compares it whole with
 * a fresh one.
 */
#include "model/ProfileDefaults.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace velqor {
namespace {

// Copying the bytes avoids an unaligned or aliased read. The offset is not checked, so four bytes
// must remain after it.
std::int32_t Int32At(const ProfileRecord& record, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, record.Bytes().data() + offset, sizeof value);
    return value;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(ProfileDefaults, FreshModel9Record) {
    ProfileRecord record(Model(9));
    ResetProfile(record, Model(9));
    const auto& p = *record.As<StandardProfile>();
    EXPECT_EQ(p.dpiLevels[5], 600);
    EXPECT_EQ(p.dpiLevelsCopy[5], 600);
    EXPECT_EQ(p.currentDpiLevel, 1);
    EXPECT_EQ(p.lightMode, 5);
    EXPECT_EQ(p.lightBrightness, 1);
    EXPECT_EQ(Int32At(record, 10364), 3); // rateIndexHighSpeed
    EXPECT_EQ(Int32At(record, 10368), 0);
    EXPECT_EQ(Int32At(record, 10200), 420);
    EXPECT_EQ(Int32At(record, 10212), 6);
    const std::size_t keys = Model(9).keyRecordOffset;
    // The record has room for 24 key slots but only the first 18 get defaults; the other six, up
    // to the record's end, stay zero.
    EXPECT_TRUE(AllZero(record.Bytes().subspan(keys + 18 * 4920, 6 * 4920)));

    const KeyAssignment& slot4 = p.keys[4];
    EXPECT_EQ(slot4.slot, 4);
    EXPECT_EQ(slot4.functionCode, 4);
    EXPECT_EQ(slot4.functionGroup, 1);
    EXPECT_EQ(slot4.fireInterval, 1);
    EXPECT_EQ(slot4.reserved9, 2);
    EXPECT_EQ(slot4.loopCount, 1);
    EXPECT_EQ(slot4.macroIndex, -1);
    EXPECT_EQ(slot4.reserved1228, -1);
    EXPECT_EQ(slot4.easyAimLevel, 8);
    EXPECT_EQ(slot4.macroColor, kWhite);
}

// Offset 10368 holds 1 here but 0 in a model 9 record, so an offset has to be read with its layout
// in mind.
TEST(ProfileDefaults, Model1KeepsRippleAfterTheUnusedInt) {
    ProfileRecord record(Model(1));
    ResetProfile(record, Model(1));
    EXPECT_EQ(Int32At(record, 10364), 0);
    EXPECT_EQ(Int32At(record, 10368), 1); // ripple
    EXPECT_EQ(Int32At(record, 10380), 3); // lightMode
    // The sixth level, five integers of four bytes in: 26000 / 50 = 520.
    EXPECT_EQ(Int32At(record, 10244 + 20), 520);
}

TEST(ProfileDefaults, VibrationFieldsOfTheOledModels) {
    ProfileRecord two(Model(2));
    ResetProfile(two, Model(2));
    for (int k = 0; k < 4; ++k) {
        // Model 2 keeps these as four-byte integers, while model 11 below uses single bytes.
        EXPECT_EQ(Int32At(two, 10276 + 4 * k), k == 0 ? 0 : 1);
    }
    EXPECT_EQ(two.As<OledProfile>()->vibrationStrength[2], 3);
    EXPECT_EQ(two.As<OledProfile>()->countdownMinutes, 60);

    ProfileRecord eleven(Model(11));
    ResetProfile(eleven, Model(11));
    const auto& p = *eleven.As<XyProfile>();
    EXPECT_EQ(eleven.Bytes()[10485], 0);
    EXPECT_EQ(eleven.Bytes()[10486], 1);
    EXPECT_EQ(eleven.Bytes()[10488], 1);
    EXPECT_EQ(p.vibrationStrength[0], 2);
    EXPECT_EQ(p.dpiX[5], 600);
    EXPECT_EQ(p.dpiY[0], 16);
    EXPECT_EQ(p.rateIndexHuoli, 1);
    EXPECT_EQ(p.glassMode, 1);
    EXPECT_EQ(p.keys[0].fireInterval, 2);
    // The tail starts after the 24 key records: 10604 + 24 * 5840 = 150764.
    EXPECT_TRUE(AllZero(eleven.Bytes().subspan(150764)));
}

TEST(ProfileDefaults, ResetKeepsTheNameAndUnbindsPrograms) {
    ProfileRecord record(Model(4));
    record.SetName(u"Work");
    record.SetAppPath(0, u"/usr/bin/game");
    record.SetAppPath(5, u"/usr/bin/other");
    record.LightMode() = 9;
    record.As<StandardProfile>()->keys[20].functionCode = 17;
    ResetProfile(record, Model(4));

    ProfileRecord fresh(Model(4));
    // The name survives a reset and takes part in the comparison, so the fresh record needs the
    // same one. Equality then shows that the program paths, light mode and key change are all
    // gone.
    fresh.SetName(u"Work");
    ResetProfile(fresh, Model(4));
    EXPECT_EQ(record, fresh);
    EXPECT_EQ(record.Name(), u"Work");
    EXPECT_TRUE(record.AppPath(0).empty());
    EXPECT_EQ(record.LightMode(), 0);
}

} // namespace
} // namespace velqor
