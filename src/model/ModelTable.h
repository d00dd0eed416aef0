#pragma once

// The eleven mouse models: every per-model constant, in one read-only table.

#include "model/ProfileLayout.h"
#include "model/ProfileRecords.h"
#include "model/RecordBasics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace velqor {

enum MacroEncoding : std::uint8_t {
    MACRO_ENCODING_BASIC,       // models 1 to 8
    MACRO_ENCODING_LONG_DELAY,  // models 9, 10
    MACRO_ENCODING_RANDOM_DELAY // model 11
};

enum class FirstApplyTrigger : std::uint8_t {
    LinkUp,
    FirstBatteryReport,
};

inline constexpr int kModelCount = 11;
inline constexpr std::uint16_t kWiredVid = 0x1D57;
inline constexpr std::uint16_t kBleVid = 0x045E;

struct UsbIds {
    std::uint16_t vid;
    std::uint16_t pid;
};

struct BlePathTokens {
    std::string_view vidToken; // "VID&02045E"
    std::string_view pidToken; // "PID&" and the four upper-case hex digits of blePid
};

// Polling-rate option groups of the performance page (option counts; 0 = group absent).
struct RateGroups {
    std::uint8_t singleGroup;                   // models 1, 3: their only group
    std::uint8_t lowRate;                       // "ms_<n>_ver_rate_low"
    std::uint8_t highSpeed;                     // "ms_<n>_ver_rate_hs"
    std::uint8_t office, huoli, chaohe, gaming; // model 11's work-mode groups
};

// Timer offsets inside the page's timer block that differ between models; -1 = no such timer.
struct PageTimerOffsets {
    std::int8_t dpiApply;
    std::int8_t lightApply;
    std::int8_t keyApply;
    std::int8_t chargingFade;
    std::int8_t oledCountdown;
    std::int8_t vibrationApply;
    std::int8_t oledSave;
    std::int8_t lastRouted; // the main window routes +0 up to this offset
};

// Timer offsets shared by every model.
namespace page_timer {
inline constexpr int TIMER_RECEIVER_WATCHDOG = 0;
inline constexpr int TIMER_CHARGING_ANIMATION = 3;
inline constexpr int TIMER_4K_WATCHDOG = 4;
inline constexpr int TIMER_4K_HANDSHAKE_WATCHDOG = 5;
inline constexpr int TIMER_BLE_SUBSCRIBE = 6;
inline constexpr int TIMER_LOW_BATTERY_BLINK = 7;
inline constexpr int TIMER_FOREGROUND_WATCH = 8;
} // namespace page_timer

// Message offsets inside the page's message block.
namespace page_message {
inline constexpr int WM_DEVICE_THREAD_REQUEST = 0;
inline constexpr int WM_DRIVER_EVENT = 3;
inline constexpr int WM_DRIVER_PLUG = 4;
inline constexpr int WM_DEVICE_REQUEST = 5;
inline constexpr int WM_MACRO_CHANGED = 8;
inline constexpr int WM_MACRO_LIST_CHANGED = 9;
inline constexpr int WM_OLED_COUNTDOWN_END = 10; // models with an OLED page
} // namespace page_message

// What a fresh profile holds where the models differ.
struct ProfileDefaults {
    std::int32_t dpiLevels[kDpiLevelCount]; // units of 50 DPI
    std::int32_t lightBrightness;
    std::int32_t lightMode;
    std::int32_t vibrationStrength; // each of the three; 0 on models without vibration
    std::uint8_t keyFunctions[kButtonCount];
    std::uint8_t fireInterval; // key byte 8 of the profile defaults (byte 9 is 2)
    bool macroColorWhite;      // key macro colour of the profile defaults
};

// The fire-interval and easy-aim controls of the button page's mouse tab.
enum class KeyParameterControls : std::uint8_t {
    None,
    FireEdit,    // an edit for the interval and a slider for the level, on rows of their own
    BothSliders, // a slider for each
};

// How the button page's macro colour button follows the left-click macro box.
enum class MacroColourButton : std::uint8_t {
    None,
    AsSkinMakesIt, // never shown or hidden by the page
    WithLeftMacro, // shown while the box is checked
    AlwaysHidden,  // hidden whenever the macro tab is set up
};

// What the button page's own writers use where the models differ.
struct KeyPageDefaults {
    std::uint8_t restoreFireInterval; // key byte 8 written by the page's restore
    bool restoreMacroColorWhite;      // macro colour written by the restore
    std::uint8_t optionFireInterval; // key byte 8 written by an option reset (and the working copy)
    bool optionMacroColorWhite;      // macro colour of an option reset (and the working copy)
    std::uint8_t repeatModeCount;    // repeat options: indices 0 .. count - 1
    bool sendsKeyParameters;         // fire interval and easy-aim level reach the mouse
    bool labelsShowParameters;       // fire and easy-aim labels show their values
    std::uint8_t easyAimTableParameter; // FunctionCodeTable parameter of FN_EASY_AIM
    KeyParameterControls parameterControls;
    bool hasKeyVibration; // the button page's three key-vibration options
    MacroColourButton macroColourButton;
    bool hasLeftMacroVibration; // the left-click macro row with its vibration box
};

// Limits of the macro editor and the macro pages where the models differ.
struct MacroLimits {
    std::uint16_t typedDelayMax;    // typed delays run 1 .. this
    std::uint16_t recordedDelayCap; // recorded delays are capped here
    std::uint8_t randomDelayMax;    // model 11's typed random range; 0 elsewhere
    std::uint8_t pagesPerSlot;      // macro pages each slot owns
    // The macro editor's delay edits are bounded while typing, corrected when committed and
    // committed by Enter as well.
    bool correctsDelayEdits;
};

// How CMD_DPI fills its sensor bytes 3, 4, 6 and 7.
enum class DpiSensorBytes : std::uint8_t {
    AngleRippleAngleMotion, // angleSnap, ripple, -, angleSnap, motionSync
    PackedLiftAndAngle,     // (lift << 4 | ripple), (angle << 4 | motionSync), -, 0, vibration
    LiftOnly,               // lift << 4, 0, -, 0, 0
};

// What CMD_DPI sends as the value of a level.
enum class DpiValueUnits : std::uint8_t {
    FiftiesMinusOne, // the stored units of 50 DPI, minus one
    Dpi,             // the DPI itself
};

// When CMD_DPI byte 7 carries the four vibration switches.
enum class DpiVibrationBits : std::uint8_t {
    Never,
    WhenBatteryNibbleIsOne,
    Always,
};

// Packet format choices that differ between models of one layout.
struct PacketFormat {
    DpiSensorBytes sensorBytes;
    DpiValueUnits dpiValues;
    DpiVibrationBits vibrationBits;
    bool lightModeInHighHalf; // CMD_LIGHTING byte 3 is lightMode << 4
};

struct ModelDescriptor {
    int number;       // 1 .. 11
    int displayIndex; // number - 1
    std::string_view displayName;
    std::string_view classPrefix;       // "CMS_<n>_"
    std::string_view controlPrefix;     // "ms_<n>_"
    std::string_view virtualWindowName; // "MS_<n>_Page"
    std::string_view skinFolder;        // "MS/MS_<n>/"
    std::string_view dataFolder;        // "ms_<n>"
    std::string_view driverDll;         // "hiddriver_<n>.dll"
    std::uint16_t wiredVid;
    std::uint16_t wiredPid;
    std::uint8_t tag; // low byte of wiredPid
    std::uint16_t bleVid;
    std::uint16_t blePid;
    UsbIds bleVidPid;
    BlePathTokens blePathMatch;
    std::uint32_t messageBase;
    std::uint32_t timerBase;
    std::uint32_t threadStackSize;
    ProfileLayout profileLayout;
    std::size_t recordSize;
    std::size_t fileHeaderSize;
    std::size_t keyRecordOffset;
    std::size_t keyRecordSize;
    std::size_t macroRecordSize;
    std::size_t actionSize;
    MacroEncoding macroEncoding;
    std::int32_t firstMacroPage[kButtonCount];
    std::uint8_t batteryEventType;
    int dpiMax;
    int osdDpiMax; // 0: the X/Y popup has no bar
    int liftOptionCount;
    RateGroups rateGroups;
    bool hasOledPage;
    bool hasRestorePageButton;
    bool hasXyDpi;
    FirstApplyTrigger firstApplyTrigger;
    PageTimerOffsets timers;
    int lastRoutedMessage; // the main window routes messageBase + 1 up to this offset
    ProfileDefaults defaults;
    KeyPageDefaults keyPage;
    MacroLimits macroLimits;
    std::int32_t restoreLightReserved; // lightReserved written by the lighting restore
    PacketFormat packetFormat;

    constexpr const ProfileLayoutInfo& Layout() const { return LayoutInfo(profileLayout); }
    constexpr std::uint32_t MessageId(int offset) const {
        return messageBase + static_cast<std::uint32_t>(offset);
    }
    constexpr std::uint32_t TimerId(int offset) const {
        return timerBase + static_cast<std::uint32_t>(offset);
    }
};

namespace model_table_detail {

inline constexpr PageTimerOffsets kTimersPlain{9, 10, -1, 11, -1, -1, -1, 11};      // 1, 3, 4, 5
inline constexpr PageTimerOffsets kTimersKeyApply{9, 10, 11, 12, -1, -1, -1, 12};   // 6 to 9
inline constexpr PageTimerOffsets kTimersNoKeyApply{9, 10, -1, 12, -1, -1, -1, 12}; // 10
inline constexpr PageTimerOffsets kTimersOled{11, 12, -1, 9, 10, 13, 14, 14};       // 2
inline constexpr PageTimerOffsets kTimersXy{11, 12, 14, 9, 10, 13, 15, 15};         // 11

inline constexpr RateGroups kRatesSingle{7, 0, 0, 0, 0, 0, 0};
inline constexpr RateGroups kRatesSplit{0, 4, 7, 0, 0, 0, 0};
inline constexpr RateGroups kRatesWorkModes{0, 4, 7, 2, 2, 3, 4};

struct Row {
    int number;
    std::string_view displayName, classPrefix, controlPrefix, virtualWindowName, skinFolder,
        dataFolder, driverDll, pidToken;
    std::uint16_t wiredPid;
    ProfileLayout layout;
    MacroEncoding encoding;
    std::int32_t firstMacroPage[8]; // slots 8 to 17 own no pages
    std::uint8_t batteryEventType;
    int dpiMax;
    int osdDpiMax;
    int liftOptionCount;
    RateGroups rateGroups;
    PageTimerOffsets timers;
    std::int32_t lightBrightness;
    std::int32_t lightMode;
    std::uint8_t keyFunctions[kButtonCount];
};

constexpr bool In(int n, std::initializer_list<int> models) {
    for (int m : models) {
        if (m == n) {
            return true;
        }
    }
    return false;
}

constexpr ModelDescriptor Describe(const Row& row) {
    const int n = row.number;
    const ProfileLayoutInfo& layout = LayoutInfo(row.layout);
    const auto tag = static_cast<std::uint8_t>(row.wiredPid & 0xFF);
    const auto blePid = static_cast<std::uint16_t>((n <= 5 ? 0x0000 : 0x0200) | tag);
    const bool oled = In(n, {2, 11});
    const bool xy = n == 11;
    const bool longDelays = In(n, {9, 10});

    ModelDescriptor d{};
    d.number = n;
    d.displayIndex = n - 1;
    d.displayName = row.displayName;
    d.classPrefix = row.classPrefix;
    d.controlPrefix = row.controlPrefix;
    d.virtualWindowName = row.virtualWindowName;
    d.skinFolder = row.skinFolder;
    d.dataFolder = row.dataFolder;
    d.driverDll = row.driverDll;
    d.wiredVid = kWiredVid;
    d.wiredPid = row.wiredPid;
    d.tag = tag;
    d.bleVid = kBleVid;
    d.blePid = blePid;
    d.bleVidPid = {kBleVid, blePid};
    d.blePathMatch = {"VID&02045E", row.pidToken};
    d.messageBase = 0x600 + 0x10 * static_cast<std::uint32_t>(n - 1);
    d.timerBase = 512 + 16 * static_cast<std::uint32_t>(n - 1);
    d.threadStackSize = 0x1001 + 0x10 * static_cast<std::uint32_t>(n - 1);
    d.profileLayout = row.layout;
    d.recordSize = layout.recordSize;
    d.fileHeaderSize = layout.FileHeaderSize();
    d.keyRecordOffset = layout.keyRecordOffset;
    d.keyRecordSize = layout.keyRecordSize;
    d.macroRecordSize = layout.macroRecordSize;
    d.actionSize = layout.actionSize;
    d.macroEncoding = row.encoding;
    for (std::size_t k = 0; k < 8; ++k) {
        d.firstMacroPage[k] = row.firstMacroPage[k];
    }
    d.batteryEventType = row.batteryEventType;
    d.dpiMax = row.dpiMax;
    d.osdDpiMax = row.osdDpiMax;
    d.liftOptionCount = row.liftOptionCount;
    d.rateGroups = row.rateGroups;
    d.hasOledPage = oled;
    d.hasRestorePageButton = xy;
    d.hasXyDpi = xy;
    d.firstApplyTrigger = oled ? FirstApplyTrigger::FirstBatteryReport : FirstApplyTrigger::LinkUp;
    d.timers = row.timers;
    d.lastRoutedMessage =
        oled ? page_message::WM_OLED_COUNTDOWN_END : page_message::WM_MACRO_LIST_CHANGED;

    const std::int32_t dpi[kDpiLevelCount] = {16, 32, 64, 130, 260, row.dpiMax / 50, 10, 10};
    for (std::size_t k = 0; k < kDpiLevelCount; ++k) {
        d.defaults.dpiLevels[k] = dpi[k];
    }
    d.defaults.lightBrightness = row.lightBrightness;
    d.defaults.lightMode = row.lightMode;
    d.defaults.vibrationStrength = n == 2 ? 3 : (xy ? 2 : 0);
    for (std::size_t k = 0; k < kButtonCount; ++k) {
        d.defaults.keyFunctions[k] = row.keyFunctions[k];
    }
    d.defaults.fireInterval = n <= 5 ? 50 : (xy ? 2 : 1);
    d.defaults.macroColorWhite = In(n, {4, 7, 8, 9, 10});

    d.keyPage.restoreFireInterval = (n <= 5 || n == 10) ? 50 : (xy ? 2 : 1);
    d.keyPage.restoreMacroColorWhite = In(n, {4, 7, 8, 9});
    d.keyPage.optionFireInterval = xy ? 2 : 1;
    d.keyPage.optionMacroColorWhite = In(n, {4, 7, 8, 9});
    d.keyPage.repeatModeCount = In(n, {1, 10}) ? 3 : 4;
    d.keyPage.sendsKeyParameters = n >= 6;
    d.keyPage.labelsShowParameters = In(n, {6, 7, 8, 9, 11});
    d.keyPage.easyAimTableParameter = (n <= 5 || xy) ? 3 : 7;
    d.keyPage.parameterControls = xy                    ? KeyParameterControls::BothSliders
                                  : In(n, {6, 7, 8, 9}) ? KeyParameterControls::FireEdit
                                                        : KeyParameterControls::None;
    d.keyPage.hasKeyVibration = In(n, {2, 11});
    d.keyPage.macroColourButton = In(n, {2, 11})     ? MacroColourButton::AsSkinMakesIt
                                  : n == 4           ? MacroColourButton::WithLeftMacro
                                  : In(n, {7, 8, 9}) ? MacroColourButton::AlwaysHidden
                                                     : MacroColourButton::None;
    d.keyPage.hasLeftMacroVibration = In(n, {2, 11});

    d.macroLimits.typedDelayMax = longDelays ? 60000 : 25000;
    d.macroLimits.recordedDelayCap = longDelays ? 60000 : 50000;
    d.macroLimits.randomDelayMax = xy ? 120 : 0;
    d.macroLimits.pagesPerSlot = xy ? 10 : 5;
    d.macroLimits.correctsDelayEdits = longDelays;
    d.restoreLightReserved = In(n, {1, 3, 4}) ? 0 : 3;

    d.packetFormat.sensorBytes = n == 10                ? DpiSensorBytes::LiftOnly
                                 : In(n, {2, 7, 9, 11}) ? DpiSensorBytes::PackedLiftAndAngle
                                                        : DpiSensorBytes::AngleRippleAngleMotion;
    d.packetFormat.dpiValues = n == 10 ? DpiValueUnits::Dpi : DpiValueUnits::FiftiesMinusOne;
    d.packetFormat.vibrationBits = n == 2    ? DpiVibrationBits::WhenBatteryNibbleIsOne
                                   : n == 11 ? DpiVibrationBits::Always
                                             : DpiVibrationBits::Never;
    d.packetFormat.lightModeInHighHalf = n >= 3 && n <= 9;
    return d;
}

// clang-format off
inline constexpr Row kRows[kModelCount] = {
    {1, "KX-A", "CMS_1_", "ms_1_", "MS_1_Page", "MS/MS_1/", "ms_1", "hiddriver_1.dll", "PID&0095",
     0xFA95, LAYOUT_COMPACT, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2,
     kRatesSingle, kTimersPlain, 8, 3, {1, 2, 3, 6, 7, 8, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {2, "KX-B", "CMS_2_", "ms_2_", "MS_2_Page", "MS/MS_2/", "ms_2", "hiddriver_2.dll", "PID&0090",
     0xFA90, LAYOUT_OLED, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 30000, 600, 2,
     kRatesSplit, kTimersOled, 8, 3, {1, 2, 3, 6, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {3, "KX-C", "CMS_3_", "ms_3_", "MS_3_Page", "MS/MS_3/", "ms_3", "hiddriver_3.dll", "PID&0093",
     0xFA93, LAYOUT_COMPACT, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2,
     kRatesSingle, kTimersPlain, 1, 5, {1, 2, 3, 52, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {4, "KX-D", "CMS_4_", "ms_4_", "MS_4_Page", "MS/MS_4/", "ms_4", "hiddriver_4.dll", "PID&0099",
     0xFA99, LAYOUT_STANDARD, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 0, 0, 21, 26}, 0x40, 26000, 520, 2,
     kRatesSplit, kTimersPlain, 1, 0, {1, 2, 3, 52, 0, 52, 5, 4, 52, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {5, "KX-E", "CMS_5_", "ms_5_", "MS_5_Page", "MS/MS_5/", "ms_5", "hiddriver_5.dll", "PID&0098",
     0xFA98, LAYOUT_STANDARD, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x40, 26000, 520, 2,
     kRatesSplit, kTimersPlain, 1, 5, {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {6, "KX-F", "CMS_6_", "ms_6_", "MS_6_Page", "MS/MS_6/", "ms_6", "hiddriver_6.dll", "PID&0273",
     0x2273, LAYOUT_STANDARD, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 26000, 520, 2,
     kRatesSplit, kTimersKeyApply, 1, 5, {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {7, "KX-G", "CMS_7_", "ms_7_", "MS_7_Page", "MS/MS_7/", "ms_7", "hiddriver_7.dll", "PID&0271",
     0x2271, LAYOUT_STANDARD, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 30000, 600, 2,
     kRatesSplit, kTimersKeyApply, 1, 5, {1, 2, 3, 52, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {8, "KX-H", "CMS_8_", "ms_8_", "MS_8_Page", "MS/MS_8/", "ms_8", "hiddriver_8.dll", "PID&0274",
     0x2274, LAYOUT_STANDARD, MACRO_ENCODING_BASIC, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 26000, 520, 2,
     kRatesSplit, kTimersKeyApply, 1, 5, {1, 2, 3, 6, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {9, "KX-J", "CMS_9_", "ms_9_", "MS_9_Page", "MS/MS_9/", "ms_9", "hiddriver_9.dll", "PID&0272",
     0x2272, LAYOUT_STANDARD, MACRO_ENCODING_LONG_DELAY, {1, 6, 11, 16, 21, 26, 0, 0}, 0x41, 30000, 600, 3,
     kRatesSplit, kTimersKeyApply, 1, 5, {1, 2, 3, 52, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {10, "KX-K", "CMS_10_", "ms_10_", "MS_10_Page", "MS/MS_10/", "ms_10", "hiddriver_10.dll", "PID&0277",
     0x2277, LAYOUT_STANDARD, MACRO_ENCODING_LONG_DELAY, {1, 6, 11, 16, 0, 0, 21, 26}, 0x41, 26000, 520, 3,
     kRatesSplit, kTimersNoKeyApply, 1, 3, {1, 2, 3, 6, 0, 0, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
    {11, "KX-L", "CMS_11_", "ms_11_", "MS_11_Page", "MS/MS_11/", "ms_11", "hiddriver_11.dll", "PID&0276",
     0x2276, LAYOUT_XY, MACRO_ENCODING_RANDOM_DELAY, {1, 11, 21, 31, 41, 51, 61, 71}, 0x41, 30000, 0, 3,
     kRatesWorkModes, kTimersXy, 8, 3, {1, 2, 3, 6, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12}},
};
// clang-format on

constexpr std::array<ModelDescriptor, kModelCount> BuildTable() {
    std::array<ModelDescriptor, kModelCount> table{};
    for (std::size_t i = 0; i < kModelCount; ++i) {
        table[i] = Describe(kRows[i]);
    }
    return table;
}

} // namespace model_table_detail

inline constexpr std::array<ModelDescriptor, kModelCount> kModelTable =
    model_table_detail::BuildTable();

// Lookups; null when nothing matches.
constexpr const ModelDescriptor* ModelByNumber(int number) {
    return number >= 1 && number <= kModelCount ? &kModelTable[static_cast<std::size_t>(number - 1)]
                                                : nullptr;
}

constexpr const ModelDescriptor* ModelByIndex(int index) {
    return ModelByNumber(index + 1);
}

constexpr const ModelDescriptor* ModelByTag(std::uint8_t tag) {
    for (const ModelDescriptor& model : kModelTable) {
        if (model.tag == tag) {
            return &model;
        }
    }
    return nullptr;
}

// The table row of a model known to exist (1 .. 11).
constexpr const ModelDescriptor& Model(int number) {
    return *ModelByNumber(number);
}

} // namespace velqor
