/*
 * Fixes the byte layout of a button record in two forms that share a 1240-byte head and differ
 * only in the type of the steps behind it. Compile-time checks cover both forms, so a moved or
 * resized field stops the build.
 */
#pragma once

// One button of a profile, with a full copy of the macro bound to it.

#include "model/MacroRecords.h"
#include "model/RecordBasics.h"

#include <cstddef>
#include <cstdint>

namespace velqor {

// Bit values that can be combined in one byte: Ctrl with Shift is 1 + 2 = 3.
enum KeyModifier : std::uint8_t {
    KEY_MOD_CTRL = 1,
    KEY_MOD_SHIFT = 2,
    KEY_MOD_ALT = 4,
    KEY_MOD_WIN = 8,
};

template <class Action>
struct BasicKeyAssignment {
    using ActionType = Action;

    std::uint8_t slot;
    std::uint8_t functionCode;
    std::uint8_t functionGroup;
    std::uint8_t usage;
    std::uint8_t reserved4[3];
    std::uint8_t modifiers;
    std::uint8_t fireInterval;
    std::uint8_t reserved9;
    std::uint8_t keyVibration;
    std::uint8_t leftMacroVibration;
    std::int32_t repeatMode;
    char16_t macroDirectory[kMacroNameUnits];
    char16_t macroName[kMacroNameUnits];
    std::int32_t loopCount;
    std::uint16_t actionCount;
    // Fills bytes 222 to 1223, since 222 + 1002 = 1224 is where macroIndex must start.
    std::uint8_t reserved222[1002];
    // Set to -1 when no macro was found for the button; 0 is a valid index, the first record of
    // the library.
    std::int32_t macroIndex;
    std::int32_t reserved1228;
    std::uint8_t easyAimLevel;
    std::uint8_t reserved1233[3];
    Colour macroColor;
    Action actions[kMacroActionCount];
};

using KeyAssignment = BasicKeyAssignment<MacroAction>;
using KeyAssignmentXy = BasicKeyAssignment<MacroActionXy>;

// The checks run only when the template is instantiated, so a new step type needs its own
// static_assert call below.
template <class Key>
constexpr bool CheckKeyAssignmentOffsets() {
    static_assert(offsetof(Key, slot) == 0);
    static_assert(offsetof(Key, functionCode) == 1);
    static_assert(offsetof(Key, functionGroup) == 2);
    static_assert(offsetof(Key, usage) == 3);
    static_assert(offsetof(Key, modifiers) == 7);
    static_assert(offsetof(Key, fireInterval) == 8);
    static_assert(offsetof(Key, reserved9) == 9);
    static_assert(offsetof(Key, keyVibration) == 10);
    static_assert(offsetof(Key, leftMacroVibration) == 11);
    static_assert(offsetof(Key, repeatMode) == 12);
    static_assert(offsetof(Key, macroDirectory) == 16);
    static_assert(offsetof(Key, macroName) == 116);
    static_assert(offsetof(Key, loopCount) == 216);
    static_assert(offsetof(Key, actionCount) == 220);
    static_assert(offsetof(Key, macroIndex) == 1224);
    static_assert(offsetof(Key, reserved1228) == 1228);
    static_assert(offsetof(Key, easyAimLevel) == 1232);
    static_assert(offsetof(Key, macroColor) == 1236);
    static_assert(offsetof(Key, actions) == 1240);
    return true;
}
static_assert(CheckKeyAssignmentOffsets<KeyAssignment>());
static_assert(CheckKeyAssignmentOffsets<KeyAssignmentXy>());
// After the 1240-byte head this leaves 3680 bytes for the steps here and 4600 in the other form.
static_assert(sizeof(KeyAssignment) == 4920);
static_assert(sizeof(KeyAssignmentXy) == 5840);

} // namespace velqor
