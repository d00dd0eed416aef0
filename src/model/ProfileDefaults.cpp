/*
 * Puts default values into a profile record: its DPI part, its lighting part or nearly the whole
 * of it. The public functions go through Visit, so the shared templates are compiled for each
 * layout struct and test at compile time which optional members it has. ResetProfile writes the
 * head, then the settings, which include the DPI part, and last the key records. Values that
 * differ by model come from ModelDescriptor, the rest are constants.
 */
#include "model/ProfileDefaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace velqor {
namespace {

template <class P>
void ResetDpi(P& p, const ModelDescriptor& model) {
    const ProfileDefaults& d = model.defaults;
    std::ranges::copy(d.dpiLevels, p.dpiLevels);
    // Entries 0 to 5 are switched on, 6 and 7 off, so the current level 1 set below is one that is
    // on.
    std::ranges::copy(kDefaultDpiLevelEnabled, p.dpiLevelEnabled);
    p.currentDpiLevel = 1;
    std::ranges::copy(kDefaultDpiLevelColors, p.dpiLevelColors);
    // True for the compact and standard layouts. Elsewhere the branch is discarded, so the missing
    // member is no error.
    if constexpr (requires { p.dpiLevelsCopy; }) {
        std::ranges::copy(d.dpiLevels, p.dpiLevelsCopy);
    }
    if constexpr (requires { p.dpiXyMode; }) {
        std::ranges::fill(p.dpiXyMode, 0);
        std::ranges::copy(d.dpiLevels, p.dpiX);
        std::ranges::copy(d.dpiLevels, p.dpiY);
    }
}

template <class P>
void ResetSettings(P& p, const ModelDescriptor& model) {
    const ProfileDefaults& d = model.defaults;
    ResetDpi(p, model);
    p.lightBrightness = d.lightBrightness;
    p.lightBreathSpeed = kDefaultLightBreathSpeed;
    p.sleepValue = 10;
    p.xiumianValue = 2;
    p.rateIndex = 3;
    p.ripple = 1;
    p.angleSnap = 0;
    p.motionSync = 1;
    p.lightMode = d.lightMode;
    p.lightReserved = 3;
    p.lightReservedFlag = 1;
    p.debounceValue = 4;
    p.optionPairValue = 1;
    p.lightColor = kDefaultLightColor;
    std::ranges::copy(kDefaultColorTable, p.colorTable);

    if constexpr (requires { p.rateIndexHighSpeed; }) {
        p.rateIndexHighSpeed = 3;
    }
    if constexpr (requires { p.vibrationMode; }) {
        // The flags are 32-bit in the OLED layout and single bytes in the XY layout, so they must
        // be converted element by element; a raw byte copy would misplace them in the former.
        std::ranges::copy(kDefaultVibrationFlags, p.vibrationFlags);
        p.vibrationMode = 1;
        std::ranges::fill(p.vibrationStrength, d.vibrationStrength);
        p.countdownMinutes = 60;
        p.countdownOn = 0;
    }
    if constexpr (requires { p.dpiXyMode; }) {
        p.angleTuneEnabled = 0;
        p.angleTuneValue = 0;
        p.workMode = 0;
        p.moveWakeup = 1;
        p.rfPower = 0;
        p.glassMode = 1;
        p.noDeepSleep = 0;
        p.rateIndexOffice = 0;
        p.rateIndexHuoli = 1;
        p.rateIndexChaohe = 0;
        p.rateIndexGaming = 0;
    }
}

} // namespace

void ResetLighting(ProfileRecord& record, const ModelDescriptor& model) {
    record.Visit([&model](auto& p) {
        p.lightColor = kDefaultLightColor;
        std::ranges::copy(kDefaultColorTable, p.colorTable);
        p.lightReservedFlag = 1;
        p.lightMode = model.defaults.lightMode;
        // This value comes from the model, while ResetSettings writes a fixed 3.
        p.lightReserved = model.restoreLightReserved;
        p.lightBrightness = model.defaults.lightBrightness;
        p.lightBreathSpeed = kDefaultLightBreathSpeed;
    });
}

void ResetDpiLevels(ProfileRecord& record, const ModelDescriptor& model) {
    record.Visit([&model](auto& p) { ResetDpi(p, model); });
}

void ResetProfile(ProfileRecord& record, const ModelDescriptor& model) {
    record.Visit([&model](auto& p) {
        ProfileHead& head = p.head;
        std::memset(head.appPaths, 0, sizeof head.appPaths);
        head.reservedText[0] = u'\0';
        head.reserved1 = 420;
        head.reserved2 = 3;
        head.reservedByte = 0;
        head.reserved3 = 6;
        head.dpiReserved1 = 0;
        head.liftOption = 0;
        head.dpiReserved2 = 0;
        ResetSettings(p, model);

        // The key records and, where there is one, the OLED area after them.
        auto* keys = reinterpret_cast<unsigned char*>(p.keys);
        const auto* end = reinterpret_cast<unsigned char*>(&p) + sizeof p;
        // Clears to the end of the struct: in the OLED layout 128320 bytes, the last 10240 of them
        // the OLED area. It must run before the loop, whose assignments it would otherwise wipe.
        std::memset(keys, 0, static_cast<std::size_t>(end - keys));
        for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
            WriteDefaultKeyAssignment(p.keys[slot], slot, model);
        }
    });
}

} // namespace velqor
