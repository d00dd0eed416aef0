#pragma once

// What a button does (FunctionCode), which function tab owns it (FunctionGroup), and the device
// bytes each code becomes (FunctionCodeTable).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velqor {

struct ModelDescriptor;

enum FunctionCode : std::uint8_t {
    FN_OFF = 0,
    FN_LEFT_CLICK = 1,
    FN_RIGHT_CLICK = 2,
    FN_WHEEL_CLICK = 3,
    FN_FORWARD = 4,
    FN_BACKWARD = 5,
    FN_DPI_CYCLE = 6,
    FN_DPI_UP = 7,
    FN_DPI_DOWN = 8,
    FN_DOUBLE_CLICK = 9,
    FN_FIRE_BUTTON = 10,
    FN_SCROLL_UP = 11,
    FN_SCROLL_DOWN = 12,
    FN_TILT_LEFT = 13,
    FN_TILT_RIGHT = 14,
    FN_KEYBOARD_KEY = 16,
    FN_MACRO = 17,
    FN_CODE_19 = 19,
    FN_CODE_21 = 21,
    FN_EASY_AIM = 22,
    FN_LED_LOOP = 23,
    FN_LEFT_MACRO = 24,
    FN_CUT = 32,
    FN_COPY = 33,
    FN_PASTE = 34,
    FN_OPEN = 35,
    FN_SAVE = 36,
    FN_FIND = 37,
    FN_REDO = 38,
    FN_UNDO = 39,
    FN_SELECT_ALL = 40,
    FN_PRINT = 41,
    FN_CLOSE_WINDOW = 42,
    FN_SWAP_WINDOWS = 43,
    FN_SHOW_DESKTOP = 44,
    FN_RUN_COMMAND = 45,
    FN_LOCK_PC = 46,
    FN_CTRL_N = 47,
    FN_CTRL_EQUAL = 48,
    FN_CTRL_MINUS = 49,
    FN_SCREEN_CAPTURE = 50,
    FN_TASK_VIEW = 51,
    FN_CODE_52 = 52,
    FN_PROFILE_CYCLE = 54,
    FN_PROFILE_UP = 55,
    FN_PROFILE_DOWN = 56,
    FN_MEDIA_PLAYER = 64,
    FN_PLAY_PAUSE = 65,
    FN_MEDIA_STOP = 66,
    FN_PREVIOUS_TRACK = 67,
    FN_NEXT_TRACK = 68,
    FN_VOLUME_UP = 69,
    FN_VOLUME_DOWN = 70,
    FN_MUTE = 71,
    FN_BROWSER_HOME = 80,
    FN_BROWSER_FAVORITES = 81,
    FN_BROWSER_FORWARD = 82,
    FN_BROWSER_BACKWARD = 83,
    FN_BROWSER_STOP = 84,
    FN_BROWSER_REFRESH = 85,
    FN_BROWSER_SEARCH = 86,
    FN_EMAIL = 87,
    FN_CALCULATOR = 88,
    FN_MY_COMPUTER = 89,
    FN_CODE_115 = 115,
};

enum FunctionGroup : std::uint8_t {
    FN_GROUP_NONE = 0, // offered by no tab
    FN_GROUP_MOUSE = 1,
    FN_GROUP_KEYBOARD = 4,
    FN_GROUP_MEDIA = 5,
    FN_GROUP_MACRO = 7,
    FN_GROUP_SHORTCUT = 8,
};

// One row of a model's FunctionCodeTable.
struct FunctionCodeRow {
    std::int32_t functionCode;
    std::int32_t deviceFunction;
    std::int32_t deviceModifiers;
    std::int32_t deviceParameter;
};

inline constexpr std::size_t kFunctionCodeTableRows = 64;
using FunctionCodeTable = std::array<FunctionCodeRow, kFunctionCodeTableRows>;

// The model's table: the same rows on every model but FN_EASY_AIM's parameter.
const FunctionCodeTable& FunctionCodeTableFor(const ModelDescriptor& model);

struct DeviceFunctionBytes {
    std::uint8_t function;
    std::uint8_t modifiers;
    std::uint8_t parameter;

    friend constexpr bool operator==(const DeviceFunctionBytes&,
                                     const DeviceFunctionBytes&) = default;
};

// The row's bytes for a code (the last matching row), or 0, 0, 0 when the code has none.
DeviceFunctionBytes LookUpFunctionCode(const FunctionCodeTable& table, std::uint8_t code);

// The vocabulary: label text key ("" when the label is empty), owning tab and its option.
struct FunctionCodeInfo {
    std::uint8_t code;
    std::string_view labelKey;
    FunctionGroup group;
    std::uint8_t option; // k of the tab's option control, 0 when no control offers the code
};

std::span<const FunctionCodeInfo> FunctionCodeVocabulary();
// Null for a code outside the vocabulary.
const FunctionCodeInfo* FindFunctionCode(std::uint8_t code);

} // namespace velqor
