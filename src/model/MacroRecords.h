/*
 * Fixes the memory layout of steps and records so that their bytes can be read from and written to
 * files without conversion. One template yields the three record forms, which share a 216-byte
 * head and differ only in step type and step count. The assertions stop the build when a field
 * moves, which would otherwise misread existing files.
 */
#pragma once

// Macro steps and macro records, byte for byte as "macro.data" and the exchange files hold them.
// Models 1 to 10 use 16-byte steps; model 11 (the LAYOUT_XY family) adds a random delay.

#include "model/RecordBasics.h"

#include <cstddef>
#include <cstdint>

namespace velqor {

// Unscoped, so that a step's plain kind byte compares with these values without a cast.
enum MacroActionKind : std::uint8_t {
    ACTION_MOVE = 0,
    ACTION_PRESS = 1,
    ACTION_RELEASE = 2,
};

enum MacroCode : std::uint8_t {
    MACRO_BUTTON_LEFT = 0xF1,
    MACRO_BUTTON_RIGHT = 0xF2,
    MACRO_BUTTON_MIDDLE = 0xF3,
    MACRO_BUTTON_BACKWARD = 0xF4,
    MACRO_BUTTON_FORWARD = 0xF5,
    MACRO_MOUSE_MOVE = 0xF6,
};

struct MacroAction {
    std::uint8_t reserved0;
    std::uint8_t code;
    std::uint8_t kind;
    std::uint8_t reserved3;
    // In milliseconds, up to 65535, so a delay holds at most two whole spans of 25500.
    std::uint16_t delay;
    std::uint16_t reserved6;
    std::int32_t x;
    std::int32_t y;
};

// The first 16 bytes match MacroAction field for field. The working copy relies on this when it
// copies a 16-byte step over the front of a wide one.
struct MacroActionXy {
    std::uint8_t reserved0;
    std::uint8_t code;
    std::uint8_t kind;
    std::uint8_t reserved3;
    std::uint16_t delay;
    std::uint16_t reserved6;
    std::int32_t x;
    std::int32_t y;
    std::uint8_t randomDelay;
    // Brings 17 bytes up to 20, the multiple of 4 that the alignment of x and y requires.
    std::uint8_t reserved17[3];
};

static_assert(sizeof(MacroAction) == 16);
static_assert(offsetof(MacroAction, code) == 1);
static_assert(offsetof(MacroAction, kind) == 2);
static_assert(offsetof(MacroAction, delay) == 4);
static_assert(offsetof(MacroAction, x) == 8);
static_assert(offsetof(MacroAction, y) == 12);
static_assert(sizeof(MacroActionXy) == 20);
static_assert(offsetof(MacroActionXy, code) == 1);
static_assert(offsetof(MacroActionXy, kind) == 2);
static_assert(offsetof(MacroActionXy, delay) == 4);
static_assert(offsetof(MacroActionXy, x) == 8);
static_assert(offsetof(MacroActionXy, y) == 12);
static_assert(offsetof(MacroActionXy, randomDelay) == 16);

template <class Action, std::size_t ActionCount>
struct BasicMacroRecord {
    using ActionType = Action;
    static constexpr std::size_t kActionCount = ActionCount;

    char16_t directory[kMacroNameUnits];
    char16_t name[kMacroNameUnits];
    std::int32_t loopCount;
    // Steps in use, counted from the start of actions. A value from a file can be out of range, so
    // clamp it before using it as a bound.
    std::int32_t actionCount;
    std::int32_t locked;
    std::int32_t isDirectory;
    Action actions[ActionCount];
};

using MacroRecord = BasicMacroRecord<MacroAction, kMacroActionCount>;
using MacroRecordXy = BasicMacroRecord<MacroActionXy, kMacroActionCount>;
// The older form, accepted by the macro imports only.
using LegacyMacroRecord = BasicMacroRecord<MacroAction, kLegacyMacroActionCount>;

// The assertions depend on Record, so they are checked only for the forms that the static_assert
// lines below instantiate; a new form needs its own line there.
template <class Record>
constexpr bool CheckMacroRecordOffsets() {
    static_assert(offsetof(Record, directory) == 0);
    static_assert(offsetof(Record, name) == 100);
    static_assert(offsetof(Record, loopCount) == 200);
    static_assert(offsetof(Record, actionCount) == 204);
    static_assert(offsetof(Record, locked) == 208);
    static_assert(offsetof(Record, isDirectory) == 212);
    static_assert(offsetof(Record, actions) == 216);
    return true;
}
static_assert(CheckMacroRecordOffsets<MacroRecord>());
static_assert(CheckMacroRecordOffsets<MacroRecordXy>());
static_assert(CheckMacroRecordOffsets<LegacyMacroRecord>());
// 216 + 230 * 16 = 3896, and 216 + 230 * 20 = 4816 for the wide form. The legacy size leaves room
// for (3256 - 216) / 16 = 190 steps.
static_assert(sizeof(MacroRecord) == 3896);
static_assert(sizeof(MacroRecordXy) == 4816);
static_assert(sizeof(LegacyMacroRecord) == 3256);

} // namespace velqor
