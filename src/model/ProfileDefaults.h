#pragma once

// The defaults a fresh or reset profile holds.

#include "model/ModelTable.h"
#include "model/ProfileRecord.h"
#include "model/RecordBasics.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velqor {

inline constexpr Colour kDefaultLightColor{0, 255, 0, 0};
inline constexpr std::int32_t kDefaultLightBreathSpeed = 6;
inline constexpr Colour kDefaultDpiLevelColors[kDpiLevelCount] = {
    {255, 255, 0, 0}, {0, 255, 255, 0}, {0, 255, 0, 0},  {255, 0, 255, 0},
    {0, 0, 255, 0},   {255, 0, 0, 0},   {255, 64, 0, 0}, {255, 255, 255, 0},
};
inline constexpr Colour kDefaultColorTable[8] = {
    {255, 0, 0, 0},   {0, 255, 0, 0},     {0, 0, 255, 0},     {255, 0, 255, 0},
    {255, 255, 0, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}, {255, 128, 0, 0},
};
inline constexpr std::int32_t kDefaultDpiLevelEnabled[kDpiLevelCount] = {1, 1, 1, 1, 1, 1, 0, 0};
inline constexpr std::uint8_t kDefaultVibrationFlags[4] = {0, 1, 1, 1};

// Writes the default DPI levels of the model: values (and their copies where the layout keeps
// them), switches, colours and the current level.
void ResetDpiLevels(ProfileRecord& record, const ModelDescriptor& model);

// Writes what the lighting page restores: colour, colour table, mode, brightness, speed and the
// model's reserved lighting values.
void ResetLighting(ProfileRecord& record, const ModelDescriptor& model);

// Writes the model's defaults into the record: programs unbound, every setting and button reset.
// The name, the reserved bytes between fields and reservedText after its first unit stay.
void ResetProfile(ProfileRecord& record, const ModelDescriptor& model);

// Zeroes one key record and writes the profile default of the slot (0 .. 17).
template <class Key>
void WriteDefaultKeyAssignment(Key& key, std::size_t slot, const ModelDescriptor& model) {
    std::memset(&key, 0, sizeof key);
    key.slot = static_cast<std::uint8_t>(slot);
    key.functionCode = slot < kButtonCount ? model.defaults.keyFunctions[slot] : 0;
    key.functionGroup = 1; // FN_GROUP_MOUSE
    key.fireInterval = model.defaults.fireInterval;
    key.reserved9 = 2;
    key.keyVibration = 0;
    key.loopCount = 1;
    key.macroIndex = -1;
    key.reserved1228 = -1;
    key.easyAimLevel = 8;
    key.macroColor = model.defaults.macroColorWhite ? kWhite : kBlack;
}

} // namespace velqor
