/*
 * Fixes where the fields of a stored profile lie in each of the four layouts, and derives from
 * that the table of sizes and offsets ProfileRecord works with. Each struct starts with the same
 * ProfileHead and has its key records at the end, followed in two layouts by an OLED area. The
 * structs are laid over raw bytes, so the static_asserts pin them to the stored format. A new
 * layout needs a struct, a ProfileLayout value, a kLayoutInfo entry at that value's position and a
 * case in both Visit functions.
 */
#pragma once

// The profile record in its four layouts, byte for byte as "pro.data" and "*.pro" hold it.

#include "model/KeyAssignment.h"
#include "model/ProfileLayout.h"
#include "model/RecordBasics.h"

#include <cstddef>
#include <cstdint>

namespace velqor {

// One program bound to a profile; empty when free.
struct AppSlot {
    char16_t path[kAppPathUnits];
};
// ProfileHead counts on this size: nine slots from byte 200 end at 200 + 9 * 1000 = 9200, where
// reservedText begins.
static_assert(sizeof(AppSlot) == 1000);

// Bytes 0 to 10235, the same in every layout.
struct ProfileHead {
    char16_t name[kProfileNameUnits];
    AppSlot appPaths[kAppSlotCount];
    char16_t reservedText[kAppPathUnits];
    std::int32_t reserved1;
    std::int32_t reserved2;
    std::uint8_t reservedByte;
    // The five-digit number in a reserved name is the field's byte offset in the record. These
    // three bytes bring reserved3 to a multiple of 4, spelled out instead of left as silent
    // padding.
    std::uint8_t reserved10209[3];
    std::int32_t reserved3;
    std::uint8_t reserved10216[8];
    std::int32_t dpiReserved1;
    std::int32_t liftOption;
    std::int32_t dpiReserved2;
};
// A changed type or array length that moves a field stops the build here, before it can misread
// stored records.
static_assert(offsetof(ProfileHead, name) == 0);
static_assert(offsetof(ProfileHead, appPaths) == 200);
static_assert(offsetof(ProfileHead, reservedText) == 9200);
static_assert(offsetof(ProfileHead, reserved1) == 10200);
static_assert(offsetof(ProfileHead, reserved2) == 10204);
static_assert(offsetof(ProfileHead, reservedByte) == 10208);
static_assert(offsetof(ProfileHead, reserved3) == 10212);
static_assert(offsetof(ProfileHead, dpiReserved1) == 10224);
static_assert(offsetof(ProfileHead, liftOption) == 10228);
static_assert(offsetof(ProfileHead, dpiReserved2) == 10232);
static_assert(sizeof(ProfileHead) == 10236);

// Models 1 and 3.
struct CompactProfile {
    // As<P>() compares this tag with the record's own layout and returns null on a mismatch.
    static constexpr ProfileLayout kLayout = LAYOUT_COMPACT;
    using Key = KeyAssignment;

    ProfileHead head;
    std::uint8_t reserved10236[8];
    std::int32_t dpiLevels[kDpiLevelCount];
    // ResetDpi looks for this member by name, so after a rename here the code would still compile
    // but the reset would skip it.
    std::int32_t dpiLevelsCopy[kDpiLevelCount];
    std::int32_t dpiLevelEnabled[kDpiLevelCount];
    std::int32_t lightBrightness;
    std::int32_t lightBreathSpeed;
    std::int32_t sleepValue;
    std::int32_t xiumianValue;
    std::int32_t currentDpiLevel;
    std::int32_t rateIndex;
    std::int32_t reserved10364;
    std::int32_t ripple;
    std::int32_t angleSnap;
    std::int32_t motionSync;
    std::int32_t lightMode;
    std::int32_t lightReserved;
    std::uint8_t lightReservedFlag;
    std::uint8_t reserved10389[3];
    std::int32_t debounceValue;
    std::int32_t optionPairValue;
    Colour lightColor;
    Colour dpiLevelColors[kDpiLevelCount];
    Colour colorTable[8];
    // The last field: 118080 bytes of key records from 10468 bring the record to 128548.
    KeyAssignment keys[kKeySlotCount];
};

// Models 4 to 10: the compact layout with rateIndexHighSpeed added.
struct StandardProfile {
    static constexpr ProfileLayout kLayout = LAYOUT_STANDARD;
    using Key = KeyAssignment;

    ProfileHead head;
    std::uint8_t reserved10236[8];
    std::int32_t dpiLevels[kDpiLevelCount];
    std::int32_t dpiLevelsCopy[kDpiLevelCount];
    std::int32_t dpiLevelEnabled[kDpiLevelCount];
    std::int32_t lightBrightness;
    std::int32_t lightBreathSpeed;
    std::int32_t sleepValue;
    std::int32_t xiumianValue;
    std::int32_t currentDpiLevel;
    std::int32_t rateIndex;
    // Takes offset 10364, where the compact layout has a reserved integer, and a reserved one
    // follows it. From ripple on, each field therefore lies 4 bytes later than in the compact
    // layout: ripple at 10372, not 10368.
    std::int32_t rateIndexHighSpeed;
    std::int32_t reserved10368;
    std::int32_t ripple;
    std::int32_t angleSnap;
    std::int32_t motionSync;
    std::int32_t lightMode;
    std::int32_t lightReserved;
    std::uint8_t lightReservedFlag;
    std::uint8_t reserved10393[3];
    std::int32_t debounceValue;
    std::int32_t optionPairValue;
    Colour lightColor;
    Colour dpiLevelColors[kDpiLevelCount];
    Colour colorTable[8];
    KeyAssignment keys[kKeySlotCount];
};

// Model 2: vibration fields and the OLED picture.
struct OledProfile {
    static constexpr ProfileLayout kLayout = LAYOUT_OLED;
    using Key = KeyAssignment;

    ProfileHead head;
    std::uint8_t reserved10236[8];
    std::int32_t dpiLevels[kDpiLevelCount];
    // These 16 bytes and the 16 reserved ones after them fill the 32 that dpiLevelsCopy takes in
    // the compact and standard layouts, so dpiLevelEnabled stays at 10308.
    std::int32_t vibrationFlags[4];
    std::uint8_t reserved10292[16];
    std::int32_t dpiLevelEnabled[kDpiLevelCount];
    std::int32_t lightBrightness;
    std::int32_t lightBreathSpeed;
    std::int32_t sleepValue;
    std::int32_t xiumianValue;
    std::int32_t currentDpiLevel;
    std::int32_t rateIndex;
    std::int32_t rateIndexHighSpeed;
    std::int32_t reserved10368;
    std::int32_t ripple;
    std::int32_t angleSnap;
    std::int32_t motionSync;
    std::int32_t lightMode;
    std::int32_t lightReserved;
    std::uint8_t lightReservedFlag;
    std::uint8_t reserved10393[3];
    std::int32_t debounceValue;
    std::int32_t optionPairValue;
    // From here to reserved10425 the layout gains 24 bytes over the standard one, which puts
    // lightColor at 10404 + 24 = 10428.
    std::int32_t vibrationMode;
    std::int32_t vibrationStrength[3];
    std::int32_t countdownMinutes;
    std::uint8_t countdownOn;
    std::uint8_t reserved10425[3];
    Colour lightColor;
    Colour dpiLevelColors[kDpiLevelCount];
    Colour colorTable[8];
    KeyAssignment keys[kKeySlotCount];
    // CopyExceptOledArea stops copying at this offset, so a setting placed after it would be left
    // out of such copies.
    std::uint8_t oledPixels[kOledPixelCount];
    std::uint8_t reservedOled[kOledAreaSize - kOledPixelCount];
};

// Model 11: separate X and Y DPI, vibration, byte-wide options, wider key records, OLED picture.
struct XyProfile {
    static constexpr ProfileLayout kLayout = LAYOUT_XY;
    using Key = KeyAssignmentXy;

    ProfileHead head;
    std::uint8_t reserved10236[4];
    // ProfileDefaults.cpp takes this member as the sign of the whole XY layout: a struct that has
    // it must also have dpiX, dpiY and the options from angleTuneEnabled to rateIndexGaming.
    std::int32_t dpiXyMode[kDpiLevelCount];
    std::int32_t dpiLevels[kDpiLevelCount];
    std::int32_t dpiX[kDpiLevelCount];
    std::int32_t dpiY[kDpiLevelCount];
    std::int32_t dpiLevelEnabled[kDpiLevelCount];
    std::int32_t lightBrightness;
    std::int32_t lightBreathSpeed;
    std::int32_t sleepValue;
    std::int32_t xiumianValue;
    std::int32_t currentDpiLevel;
    std::int32_t rateIndex;
    std::int32_t rateIndexHighSpeed;
    std::int32_t reserved10428;
    std::int32_t ripple;
    std::int32_t angleSnap;
    std::int32_t motionSync;
    std::int32_t lightMode;
    std::int32_t lightReserved;
    std::uint8_t lightReservedFlag;
    std::uint8_t reserved10453[3];
    std::int32_t debounceValue;
    std::int32_t optionPairValue;
    std::int32_t vibrationMode;
    std::int32_t vibrationStrength[3];
    std::int32_t countdownMinutes;
    // Sixteen single bytes run from here to rateIndexGaming, 10484 to 10499, with no padding
    // between them, so inserting one moves all that follow.
    std::uint8_t countdownOn;
    std::uint8_t vibrationFlags[4];
    std::uint8_t angleTuneEnabled;
    std::uint8_t angleTuneValue;
    std::uint8_t workMode;
    std::uint8_t moveWakeup;
    std::uint8_t rfPower;
    std::uint8_t glassMode;
    std::uint8_t noDeepSleep;
    std::uint8_t rateIndexOffice;
    std::uint8_t rateIndexHuoli;
    std::uint8_t rateIndexChaohe;
    std::uint8_t rateIndexGaming;
    std::uint8_t reserved10500[36];
    Colour lightColor;
    Colour dpiLevelColors[kDpiLevelCount];
    Colour colorTable[8];
    // These records take 140160 bytes, against 118080 for the same number of slots in the other
    // layouts. Code that steps through raw bytes must therefore use the layout's keyRecordSize.
    KeyAssignmentXy keys[kKeySlotCount];
    std::uint8_t oledPixels[kOledPixelCount];
    std::uint8_t reservedOled[kOledAreaSize - kOledPixelCount];
};

// Offsets of the settings every layout has, in the order they stand.
template <class P>
constexpr bool CheckCommonSettingOffsets(std::size_t dpiLevels, std::size_t dpiLevelEnabled,
                                         std::size_t lightBrightness, std::size_t ripple,
                                         std::size_t lightColor, std::size_t keys) {
    // Six offsets are given and the rest derived, because lightBrightness to rateIndex and ripple
    // to optionPairValue are runs of 4-byte steps in each layout. With lightBrightness at 10340,
    // rateIndex must be at 10360. One colour and then eight more, 4 bytes each, put colorTable at
    // lightColor + 36.
    return offsetof(P, dpiLevels) == dpiLevels && offsetof(P, dpiLevelEnabled) == dpiLevelEnabled &&
           offsetof(P, lightBrightness) == lightBrightness &&
           offsetof(P, lightBreathSpeed) == lightBrightness + 4 &&
           offsetof(P, sleepValue) == lightBrightness + 8 &&
           offsetof(P, xiumianValue) == lightBrightness + 12 &&
           offsetof(P, currentDpiLevel) == lightBrightness + 16 &&
           offsetof(P, rateIndex) == lightBrightness + 20 && offsetof(P, ripple) == ripple &&
           offsetof(P, angleSnap) == ripple + 4 && offsetof(P, motionSync) == ripple + 8 &&
           offsetof(P, lightMode) == ripple + 12 && offsetof(P, lightReserved) == ripple + 16 &&
           offsetof(P, lightReservedFlag) == ripple + 20 &&
           offsetof(P, debounceValue) == ripple + 24 &&
           offsetof(P, optionPairValue) == ripple + 28 && offsetof(P, lightColor) == lightColor &&
           offsetof(P, dpiLevelColors) == lightColor + 4 &&
           offsetof(P, colorTable) == lightColor + 36 && offsetof(P, keys) == keys;
}

static_assert(CheckCommonSettingOffsets<CompactProfile>(10244, 10308, 10340, 10368, 10400, 10468));
static_assert(offsetof(CompactProfile, dpiLevelsCopy) == 10276);
static_assert(offsetof(CompactProfile, reserved10364) == 10364);
// Offsets say nothing about the length of the last field; the size check covers that.
static_assert(sizeof(CompactProfile) == 128548);

static_assert(CheckCommonSettingOffsets<StandardProfile>(10244, 10308, 10340, 10372, 10404, 10472));
static_assert(offsetof(StandardProfile, dpiLevelsCopy) == 10276);
static_assert(offsetof(StandardProfile, rateIndexHighSpeed) == 10364);
static_assert(offsetof(StandardProfile, reserved10368) == 10368);
static_assert(sizeof(StandardProfile) == 128552);

static_assert(CheckCommonSettingOffsets<OledProfile>(10244, 10308, 10340, 10372, 10428, 10496));
static_assert(offsetof(OledProfile, vibrationFlags) == 10276);
static_assert(offsetof(OledProfile, rateIndexHighSpeed) == 10364);
static_assert(offsetof(OledProfile, vibrationMode) == 10404);
static_assert(offsetof(OledProfile, vibrationStrength) == 10408);
static_assert(offsetof(OledProfile, countdownMinutes) == 10420);
static_assert(offsetof(OledProfile, countdownOn) == 10424);
static_assert(offsetof(OledProfile, oledPixels) == 128576);
static_assert(sizeof(OledProfile) == 138816);

// The DPI levels start 28 bytes later than in the other layouts: dpiXyMode adds 32 bytes before
// them and the reserved gap is 4 shorter.
static_assert(CheckCommonSettingOffsets<XyProfile>(10272, 10368, 10400, 10432, 10536, 10604));
static_assert(offsetof(XyProfile, dpiXyMode) == 10240);
static_assert(offsetof(XyProfile, dpiX) == 10304);
static_assert(offsetof(XyProfile, dpiY) == 10336);
static_assert(offsetof(XyProfile, rateIndexHighSpeed) == 10424);
static_assert(offsetof(XyProfile, vibrationMode) == 10464);
static_assert(offsetof(XyProfile, vibrationStrength) == 10468);
static_assert(offsetof(XyProfile, countdownMinutes) == 10480);
static_assert(offsetof(XyProfile, countdownOn) == 10484);
static_assert(offsetof(XyProfile, vibrationFlags) == 10485);
static_assert(offsetof(XyProfile, angleTuneEnabled) == 10489);
static_assert(offsetof(XyProfile, angleTuneValue) == 10490);
static_assert(offsetof(XyProfile, workMode) == 10491);
static_assert(offsetof(XyProfile, moveWakeup) == 10492);
static_assert(offsetof(XyProfile, rfPower) == 10493);
static_assert(offsetof(XyProfile, glassMode) == 10494);
static_assert(offsetof(XyProfile, noDeepSleep) == 10495);
static_assert(offsetof(XyProfile, rateIndexOffice) == 10496);
static_assert(offsetof(XyProfile, rateIndexHuoli) == 10497);
static_assert(offsetof(XyProfile, rateIndexChaohe) == 10498);
static_assert(offsetof(XyProfile, rateIndexGaming) == 10499);
static_assert(offsetof(XyProfile, oledPixels) == 150764);
static_assert(sizeof(XyProfile) == 161004);

// Takes each figure from the struct itself, so the table cannot drift from the layouts checked
// above.
template <class P>
constexpr ProfileLayoutInfo DescribeLayout() {
    std::size_t oled = 0;
    // Layouts without this member keep 0. That cannot be a real offset, since head stands there,
    // and HasOledArea() relies on it.
    if constexpr (requires(P p) { p.oledPixels; }) {
        oled = offsetof(P, oledPixels);
    }
    using Action = typename P::Key::ActionType;
    // The values follow the member order of ProfileLayoutInfo. Six of them are std::size_t, so two
    // swapped ones would still compile.
    return {P::kLayout,
            sizeof(P),
            offsetof(P, keys),
            sizeof(typename P::Key),
            oled,
            sizeof(Action),
            sizeof(BasicMacroRecord<Action, kMacroActionCount>)};
}

// Indexed by the ProfileLayout value, so the entries must keep the enum's order: LAYOUT_OLED is 2
// and has to find OledProfile in third place.
inline constexpr ProfileLayoutInfo kLayoutInfo[] = {
    DescribeLayout<CompactProfile>(),
    DescribeLayout<StandardProfile>(),
    DescribeLayout<OledProfile>(),
    DescribeLayout<XyProfile>(),
};

// There is no range check, so layout must be one of the four enumerators. The reference points
// into a static table and does not expire with any record.
constexpr const ProfileLayoutInfo& LayoutInfo(ProfileLayout layout) {
    return kLayoutInfo[layout];
}

} // namespace velqor
