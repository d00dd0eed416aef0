/*
 * Checks FindChangedSections, which compares two profile records and reports which sections
 * differ. Each table row holds one small edit and the sections it should raise; a parameterised
 * test applies the edit to a copy of a default record and compares the result with flags built
 * from the row. Whole flag sets are compared, so a section raised needlessly fails just as a
 * missed one does. Plain tests then cover the extremes: equal records, records of different
 * layouts, and the full flag set which that second case expects.
 */
#include "link/protocol/ChangeDetection.h"

#include "PacketTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace velqor {
namespace {

using test::DefaultRecord;

// Single bits, so that a row can join sections with |, as XyDpiY does with kDpi | kLighting. Macro
// slots have no bit here; a row names its slot in SingleEdit::macroSlot.
enum Expect : unsigned {
    kNone = 0,
    kDpi = 1 << 0,
    kPolling = 1 << 1,
    kLighting = 1 << 2,
    kKeyMap = 1 << 3,
    kOptionPair = 1 << 4,
    kOled = 1 << 5,
    kVibration = 1 << 6,
};

// One row of the table. The model must be one whose record has the layout that the edit works on,
// and the edit must store a value other than the default, or there is no difference to detect.
struct SingleEdit {
    std::string name;
    int model;
    std::function<void(ProfileRecord&)> edit;
    unsigned sections;
    // -1 stands for no macro, because 0 is a real slot: MacroRepeatMode expects slot 0 to be
    // raised.
    int macroSlot = -1;
};

// Turns an edit of one layout into an edit of a ProfileRecord, so that rows of different layouts
// share one table type. Callers must spell out P, since it cannot be deduced from a lambda.
template <class P>
std::function<void(ProfileRecord&)> On(std::function<void(P&)> edit) {
    // The result of As<P>() is dereferenced without a check, so P has to match the layout of the
    // row's model.
    return [edit](ProfileRecord& record) { edit(*record.As<P>()); };
}

// Builds the flags a row stands for. MacroActions, with kKeyMap and slot 3, becomes keyMapChanged,
// macroChanged[3] and anyChanged, with the rest left at their defaults.
ChangeFlags Expected(const SingleEdit& edit) {
    ChangeFlags flags;
    flags.dpiChanged = edit.sections & kDpi;
    flags.pollingRateChanged = edit.sections & kPolling;
    flags.lightingChanged = edit.sections & kLighting;
    flags.keyMapChanged = edit.sections & kKeyMap;
    flags.optionPairChanged = edit.sections & kOptionPair;
    flags.oledChanged = edit.sections & kOled;
    flags.vibrationStrengthChanged = edit.sections & kVibration;
    // The test comes before the cast: -1 as a std::size_t would be a huge index.
    if (edit.macroSlot >= 0) {
        flags.macroChanged[static_cast<std::size_t>(edit.macroSlot)] = true;
    }
    // A row with kNone and no slot expects anyChanged to stay false, which is how the fields that
    // no apply sends are told apart.
    flags.anyChanged = edit.sections != kNone || edit.macroSlot >= 0;
    return flags;
}

using C = CompactProfile;
using S = StandardProfile;
using O = OledProfile;
using X = XyProfile;

// The same field may count differently by layout: leftMacroVibration raises the slot's macro on
// models 2 and 11, but just the key map on model 9. On model 11 an edit of dpiY also raises
// lighting while dpiX does not, because Y values travel in the lighting packet and X values in the
// DPI packet. Names become test names, so they must be unique and free of spaces and punctuation.
const SingleEdit kEdits[] = {
    // Fields of every layout.
    {"CurrentDpiLevel", 1, On<C>([](C& p) { p.currentDpiLevel = 3; }), kDpi},
    {"DpiReserved1", 1, On<C>([](C& p) { p.head.dpiReserved1 = 1; }), kDpi},
    {"LiftOption", 9, On<S>([](S& p) { p.head.liftOption = 1; }), kDpi},
    {"DpiReserved2", 2, On<O>([](O& p) { p.head.dpiReserved2 = -1; }), kDpi},
    {"DpiLevel", 9, On<S>([](S& p) { p.dpiLevels[7] = 11; }), kDpi},
    {"DpiLevelsCopy", 1, On<C>([](C& p) { p.dpiLevelsCopy[0] = 1; }), kDpi},
    {"DpiLevelEnabled", 9, On<S>([](S& p) { p.dpiLevelEnabled[6] = 1; }), kDpi},
    {"DpiLevelColour", 9, On<S>([](S& p) { p.dpiLevelColors[2].blue = 7; }), kDpi},
    {"Ripple", 10, On<S>([](S& p) { p.ripple = 0; }), kDpi},
    {"AngleSnap", 1, On<C>([](C& p) { p.angleSnap = 1; }), kDpi},
    {"MotionSync", 11, On<X>([](X& p) { p.motionSync = 0; }), kDpi},
    {"RateIndex", 1, On<C>([](C& p) { p.rateIndex = 6; }), kPolling},
    {"RateIndexHighSpeed", 9, On<S>([](S& p) { p.rateIndexHighSpeed = 0; }), kPolling},
    {"LightMode", 9, On<S>([](S& p) { p.lightMode = 2; }), kLighting},
    {"LightReserved", 1, On<C>([](C& p) { p.lightReserved = 0; }), kLighting},
    {"LightBreathSpeed", 2, On<O>([](O& p) { p.lightBreathSpeed = 1; }), kLighting},
    {"LightBrightness", 9, On<S>([](S& p) { p.lightBrightness = 4; }), kLighting},
    {"DebounceValue", 11, On<X>([](X& p) { p.debounceValue = 9; }), kLighting},
    {"LightColour", 2, On<O>([](O& p) { p.lightColor.red = 1; }), kLighting},
    {"SleepValue", 1, On<C>([](C& p) { p.sleepValue = 3; }), kLighting},
    {"XiumianValue", 9, On<S>([](S& p) { p.xiumianValue = 5; }), kLighting},
    {"OptionPairValue", 9, On<S>([](S& p) { p.optionPairValue = 2; }), kOptionPair},
    {"KeyFunction", 9, On<S>([](S& p) { p.keys[5].functionCode = 16; }), kKeyMap},
    {"ReservedKeySlot", 1, On<C>([](C& p) { p.keys[20].usage = 1; }), kKeyMap},
    {"KeyMacroName", 9, On<S>([](S& p) { p.keys[3].macroName[0] = u'a'; }), kKeyMap},
    {"MacroColourPadByte", 9, On<S>([](S& p) { p.keys[3].macroColor.zero = 1; }), kKeyMap},
    // Macro fields: the key map and the slot's macro.
    {"MacroActions", 9, On<S>([](S& p) { p.keys[3].actions[229].delay = 9; }), kKeyMap, 3},
    {"MacroRepeatMode", 1, On<C>([](C& p) { p.keys[0].repeatMode = 2; }), kKeyMap, 0},
    {"MacroLoopCount", 2, On<O>([](O& p) { p.keys[17].loopCount = 9; }), kKeyMap, 17},
    {"MacroColour", 11, On<X>([](X& p) { p.keys[8].macroColor.green = 1; }), kKeyMap, 8},
    {"MacroRandomDelay", 11, On<X>([](X& p) { p.keys[1].actions[0].randomDelay = 5; }), kKeyMap, 1},
    {"LeftMacroVibrationOled", 2, On<O>([](O& p) { p.keys[4].leftMacroVibration = 1; }), kKeyMap,
     4},
    {"LeftMacroVibrationXy", 11, On<X>([](X& p) { p.keys[4].leftMacroVibration = 1; }), kKeyMap, 4},
    {"LeftMacroVibrationStandard", 9, On<S>([](S& p) { p.keys[4].leftMacroVibration = 1; }),
     kKeyMap},
    // Vibration layouts.
    {"VibrationFlagsOled", 2, On<O>([](O& p) { p.vibrationFlags[0] = 1; }), kDpi},
    {"VibrationFlagsXy", 11, On<X>([](X& p) { p.vibrationFlags[3] = 0; }), kDpi},
    {"VibrationMode", 2, On<O>([](O& p) { p.vibrationMode = 3; }), kOptionPair},
    {"VibrationStrength", 11, On<X>([](X& p) { p.vibrationStrength[2] = 7; }), kVibration},
    {"OledPixel", 2, On<O>([](O& p) { p.oledPixels[10079] = 1; }), kOled},
    {"OledPixelXy", 11, On<X>([](X& p) { p.oledPixels[0] = 1; }), kOled},
    // Model 11's separate X and Y levels and byte options.
    {"XyDpiLevel", 11, On<X>([](X& p) { p.dpiLevels[0] = 3; }), kDpi | kLighting},
    {"XyMode", 11, On<X>([](X& p) { p.dpiXyMode[4] = 1; }), kDpi | kLighting},
    {"XyDpiY", 11, On<X>([](X& p) { p.dpiY[2] = 40; }), kDpi | kLighting},
    {"XyDpiX", 11, On<X>([](X& p) { p.dpiX[2] = 40; }), kDpi},
    {"XyOfficeRate", 11, On<X>([](X& p) { p.rateIndexOffice = 1; }), kPolling | kLighting},
    {"XyHuoliRate", 11, On<X>([](X& p) { p.rateIndexHuoli = 0; }), kPolling | kLighting},
    {"XyChaoheRate", 11, On<X>([](X& p) { p.rateIndexChaohe = 2; }), kPolling | kLighting},
    {"XyGamingRate", 11, On<X>([](X& p) { p.rateIndexGaming = 3; }), kPolling | kLighting},
    {"XyAngleTune", 11, On<X>([](X& p) { p.angleTuneValue = 5; }), kLighting},
    {"XyAngleTuneEnabled", 11, On<X>([](X& p) { p.angleTuneEnabled = 1; }), kLighting},
    {"XyWorkMode", 11, On<X>([](X& p) { p.workMode = 4; }), kLighting},
    {"XyMoveWakeup", 11, On<X>([](X& p) { p.moveWakeup = 0; }), kLighting},
    {"XyRfPower", 11, On<X>([](X& p) { p.rfPower = 1; }), kLighting},
    {"XyGlassMode", 11, On<X>([](X& p) { p.glassMode = 0; }), kLighting},
    {"XyNoDeepSleep", 11, On<X>([](X& p) { p.noDeepSleep = 1; }), kLighting},
    // Fields no apply sends.
    {"Name", 9, [](ProfileRecord& r) { r.SetName(u"renamed"); }, kNone},
    {"AppPath", 11, [](ProfileRecord& r) { r.SetAppPath(8, u"/usr/bin/game"); }, kNone},
    {"Reserved1", 1, On<C>([](C& p) { p.head.reserved1 = 0; }), kNone},
    {"ColorTable", 9, On<S>([](S& p) { p.colorTable[7].red = 0; }), kNone},
    {"LightReservedFlag", 9, On<S>([](S& p) { p.lightReservedFlag = 0; }), kNone},
    {"CountdownMinutes", 2, On<O>([](O& p) { p.countdownMinutes = 5; }), kNone},
    {"CountdownOn", 11, On<X>([](X& p) { p.countdownOn = 1; }), kNone},
    {"OledReservedTail", 2, On<O>([](O& p) { p.reservedOled[0] = 1; }), kNone},
    {"ReservedBetweenRates", 9, On<S>([](S& p) { p.reserved10368 = 1; }), kNone},
};

class SingleFieldEdit : public ::testing::TestWithParam<SingleEdit> {};

// Starts from two equal records and edits one, so whatever is raised comes from that edit alone.
TEST_P(SingleFieldEdit, RaisesExactlyItsSections) {
    const SingleEdit& edit = GetParam();
    const ProfileRecord last = DefaultRecord(edit.model);
    ProfileRecord current = last;
    edit.edit(current);
    EXPECT_EQ(FindChangedSections(current, last), Expected(edit));
    // The comparison must not depend on which side holds the edit, so the swapped call expects the
    // same flags.
    EXPECT_EQ(FindChangedSections(last, current), Expected(edit));
}

INSTANTIATE_TEST_SUITE_P(Table, SingleFieldEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return info.param.name; });

// Compares with a fresh copy, so that equality has to come from the contents and not from both
// arguments being the same object.
TEST(ChangeDetection, EqualRecordsChangeNothing) {
    for (int model = 1; model <= 11; ++model) {
        const ProfileRecord record = DefaultRecord(model);
        EXPECT_EQ(FindChangedSections(record, ProfileRecord(record)), ChangeFlags{}) << model;
    }
}

// Models 9 and 11 use StandardProfile and XyProfile, which cannot be matched field by field, so
// the result has to be the full set.
TEST(ChangeDetection, RecordsOfDifferentLayoutsDifferEverywhere) {
    EXPECT_EQ(FindChangedSections(DefaultRecord(9), DefaultRecord(11)), ChangeFlags::All());
}

// Guards the value that the test above compares with: a flag missing from All() would otherwise
// weaken it unnoticed.
TEST(ChangeDetection, AllSetsEveryFlag) {
    const ChangeFlags all = ChangeFlags::All();
    EXPECT_TRUE(all.anyChanged && all.dpiChanged && all.pollingRateChanged && all.lightingChanged &&
                all.keyMapChanged && all.optionPairChanged && all.oledChanged &&
                all.vibrationStrengthChanged);
    for (bool macro : all.macroChanged) {
        EXPECT_TRUE(macro);
    }
}

} // namespace
} // namespace velqor
