/*
 * Translates button function codes into the three bytes a device takes, and describes the same
 * codes for the tabs that offer them. A caller picks one of two constant tables by model, then
 * scans it for a code; the vocabulary is a separate list that depends on no model. The two are
 * joined only by the code value, so a code needs an entry in each to have both bytes and a label.
 * All of it is constant data, so the references, spans and pointers handed out stay valid for the
 * whole run.
 */
#include "model/FunctionCodes.h"

#include "model/ModelTable.h"

#include <algorithm>

namespace velqor {
namespace {

// The pairs are written out by hand, as no formula links code and device function: FN_FORWARD is
// code 4 and function 6, while FN_BACKWARD is 5 in both. Several codes share function 17 and
// differ only in modifiers and parameter, as FN_CUT with 1, 27 and FN_COPY with 1, 6. The list
// must fill all kFunctionCodeTableRows places: a missing row would leave a zeroed one at the end,
// which matches FN_OFF (0) and, as the last match, would turn its 1, 0, 0 into 0, 0, 0.
constexpr FunctionCodeTable MakeTable(std::int32_t easyAimParameter) {
    return {{
        {FN_OFF, 1, 0, 0},
        {FN_LEFT_CLICK, 2, 0, 0},
        {FN_RIGHT_CLICK, 3, 0, 0},
        {FN_WHEEL_CLICK, 4, 0, 0},
        {FN_FORWARD, 6, 0, 0},
        {FN_BACKWARD, 5, 0, 0},
        {FN_DPI_CYCLE, 13, 0, 0},
        {FN_DPI_UP, 14, 0, 0},
        {FN_DPI_DOWN, 15, 0, 0},
        {FN_DOUBLE_CLICK, 7, 0, 0},
        {FN_FIRE_BUTTON, 8, 0, 0},
        {FN_SCROLL_UP, 9, 0, 0},
        {FN_SCROLL_DOWN, 10, 0, 0},
        {FN_TILT_LEFT, 11, 0, 0},
        {FN_TILT_RIGHT, 12, 0, 0},
        {FN_KEYBOARD_KEY, 17, 0, 0},
        {FN_MACRO, 18, 0, 0},
        {FN_CODE_19, 19, 0, 0},
        {FN_CODE_21, 43, 0, 0},
        {FN_EASY_AIM, 16, 0, easyAimParameter},
        {FN_LED_LOOP, 41, 0, 3},
        {FN_LEFT_MACRO, 58, 0, 0},
        {FN_CUT, 17, 1, 27},
        {FN_COPY, 17, 1, 6},
        {FN_PASTE, 17, 1, 25},
        {FN_OPEN, 17, 1, 18},
        {FN_SAVE, 17, 1, 22},
        {FN_FIND, 17, 1, 9},
        {FN_REDO, 17, 1, 28},
        {FN_UNDO, 17, 1, 29},
        {FN_SELECT_ALL, 17, 1, 4},
        {FN_PRINT, 17, 1, 19},
        {FN_CLOSE_WINDOW, 17, 4, 61},
        {FN_SWAP_WINDOWS, 17, 4, 43},
        {FN_SHOW_DESKTOP, 17, 8, 7},
        {FN_RUN_COMMAND, 17, 8, 21},
        {FN_LOCK_PC, 17, 8, 15},
        {FN_CTRL_N, 17, 1, 17},
        {FN_CTRL_EQUAL, 17, 1, 46},
        {FN_CTRL_MINUS, 17, 1, 45},
        {FN_SCREEN_CAPTURE, 17, 10, 22},
        {FN_CODE_52, 60, 0, 0},
        {FN_PROFILE_CYCLE, 52, 0, 0},
        {FN_PROFILE_UP, 53, 0, 0},
        {FN_PROFILE_DOWN, 54, 0, 0},
        {FN_MEDIA_PLAYER, 21, 0, 0},
        {FN_PLAY_PAUSE, 24, 0, 0},
        {FN_MEDIA_STOP, 25, 0, 0},
        {FN_PREVIOUS_TRACK, 22, 0, 0},
        {FN_NEXT_TRACK, 23, 0, 0},
        {FN_VOLUME_UP, 27, 0, 0},
        {FN_VOLUME_DOWN, 28, 0, 0},
        {FN_MUTE, 26, 0, 0},
        {FN_BROWSER_HOME, 37, 0, 0},
        {FN_BROWSER_FAVORITES, 17, 3, 18},
        {FN_BROWSER_FORWARD, 32, 0, 0},
        {FN_BROWSER_BACKWARD, 33, 0, 0},
        {FN_BROWSER_STOP, 34, 0, 0},
        {FN_BROWSER_REFRESH, 36, 0, 0},
        {FN_BROWSER_SEARCH, 38, 0, 0},
        {FN_EMAIL, 30, 0, 0},
        {FN_CALCULATOR, 29, 0, 0},
        {FN_MY_COMPUTER, 35, 0, 0},
        {FN_CODE_115, 20, 0, 0},
    }};
}

// The two tables differ in one cell, the parameter of the FN_EASY_AIM row: code 22 becomes 16, 0,
// 3 here and 16, 0, 7 in the next.
constexpr FunctionCodeTable kTableEasyAim3 = MakeTable(3);
constexpr FunctionCodeTable kTableEasyAim7 = MakeTable(7);

// Within a tab each nonzero option belongs to one code, so a control number leads back to a single
// function. Options don't follow the list order: FN_OFF comes first but is option 16 of the mouse
// tab. Codes must stay unique as well, since FindFunctionCode stops at the first match while
// LookUpFunctionCode keeps the last.
constexpr FunctionCodeInfo kVocabulary[] = {
    {FN_OFF, "button_off_text", FN_GROUP_MOUSE, 16},
    {FN_LEFT_CLICK, "left_click_text", FN_GROUP_MOUSE, 1},
    {FN_RIGHT_CLICK, "right_click_text", FN_GROUP_MOUSE, 2},
    {FN_WHEEL_CLICK, "wheel_click_text", FN_GROUP_MOUSE, 3},
    {FN_FORWARD, "forward_text", FN_GROUP_MOUSE, 4},
    {FN_BACKWARD, "backward_text", FN_GROUP_MOUSE, 5},
    {FN_DPI_CYCLE, "dpi_cycle_text", FN_GROUP_MOUSE, 13},
    {FN_DPI_UP, "dpi_up_text", FN_GROUP_MOUSE, 14},
    {FN_DPI_DOWN, "dpi_down_text", FN_GROUP_MOUSE, 15},
    {FN_DOUBLE_CLICK, "double_click_text", FN_GROUP_MOUSE, 6},
    {FN_FIRE_BUTTON, "fire_button_text", FN_GROUP_MOUSE, 7},
    {FN_SCROLL_UP, "scroll_up_text", FN_GROUP_MOUSE, 9},
    {FN_SCROLL_DOWN, "scroll_down_text", FN_GROUP_MOUSE, 10},
    {FN_TILT_LEFT, "titl_left_text", FN_GROUP_MOUSE, 12},
    {FN_TILT_RIGHT, "titl_right_text", FN_GROUP_MOUSE, 11},
    {FN_KEYBOARD_KEY, "", FN_GROUP_KEYBOARD, 0},
    {FN_MACRO, "assign_macro_text", FN_GROUP_MACRO, 0},
    {FN_CODE_19, "", FN_GROUP_NONE, 0},
    {FN_CODE_21, "", FN_GROUP_NONE, 0},
    {FN_EASY_AIM, "easy_aim_text", FN_GROUP_MOUSE, 8},
    {FN_LED_LOOP, "led_loop_text", FN_GROUP_NONE, 0},
    {FN_LEFT_MACRO, "assign_left_macro_text", FN_GROUP_MACRO, 0},
    {FN_CUT, "cut_text", FN_GROUP_SHORTCUT, 1},
    {FN_COPY, "copy_text", FN_GROUP_SHORTCUT, 2},
    {FN_PASTE, "paste_text", FN_GROUP_SHORTCUT, 3},
    {FN_OPEN, "open_text", FN_GROUP_SHORTCUT, 4},
    {FN_SAVE, "save_text", FN_GROUP_SHORTCUT, 5},
    {FN_FIND, "find_text", FN_GROUP_SHORTCUT, 6},
    {FN_REDO, "redo_text", FN_GROUP_SHORTCUT, 7},
    {FN_UNDO, "undo_text", FN_GROUP_SHORTCUT, 8},
    {FN_SELECT_ALL, "select_all_text", FN_GROUP_SHORTCUT, 9},
    {FN_PRINT, "print_text", FN_GROUP_SHORTCUT, 10},
    {FN_CLOSE_WINDOW, "close_window_text", FN_GROUP_SHORTCUT, 11},
    {FN_SWAP_WINDOWS, "swap_windows_text", FN_GROUP_SHORTCUT, 12},
    {FN_SHOW_DESKTOP, "show_desktop_text", FN_GROUP_SHORTCUT, 13},
    {FN_RUN_COMMAND, "run_command_text", FN_GROUP_SHORTCUT, 14},
    {FN_LOCK_PC, "lock_pc_text", FN_GROUP_SHORTCUT, 15},
    {FN_CTRL_N, "", FN_GROUP_NONE, 0},
    {FN_CTRL_EQUAL, "", FN_GROUP_NONE, 0},
    {FN_CTRL_MINUS, "", FN_GROUP_NONE, 0},
    {FN_SCREEN_CAPTURE, "screen_capture_text", FN_GROUP_SHORTCUT, 16},
    {FN_TASK_VIEW, "task_view_text", FN_GROUP_NONE, 0},
    {FN_CODE_52, "", FN_GROUP_NONE, 0},
    {FN_PROFILE_CYCLE, "profile_cycle_text", FN_GROUP_NONE, 0},
    {FN_PROFILE_UP, "profile_up_text", FN_GROUP_NONE, 0},
    {FN_PROFILE_DOWN, "profile_down_text", FN_GROUP_NONE, 0},
    {FN_MEDIA_PLAYER, "media_player_text", FN_GROUP_MEDIA, 1},
    {FN_PLAY_PAUSE, "play_pause_text", FN_GROUP_MEDIA, 2},
    {FN_MEDIA_STOP, "media_stop_text", FN_GROUP_MEDIA, 3},
    {FN_PREVIOUS_TRACK, "previous_track_text", FN_GROUP_MEDIA, 4},
    {FN_NEXT_TRACK, "next_track_text", FN_GROUP_MEDIA, 5},
    {FN_VOLUME_UP, "volume_up_text", FN_GROUP_MEDIA, 6},
    {FN_VOLUME_DOWN, "volume_down_text", FN_GROUP_MEDIA, 7},
    {FN_MUTE, "mute_text", FN_GROUP_MEDIA, 8},
    {FN_BROWSER_HOME, "browser_home_text", FN_GROUP_MEDIA, 9},
    {FN_BROWSER_FAVORITES, "browser_favorites_text", FN_GROUP_MEDIA, 10},
    {FN_BROWSER_FORWARD, "browser_forward_text", FN_GROUP_MEDIA, 11},
    {FN_BROWSER_BACKWARD, "browser_backward_text", FN_GROUP_MEDIA, 12},
    {FN_BROWSER_STOP, "browser_stop_text", FN_GROUP_MEDIA, 13},
    {FN_BROWSER_REFRESH, "browser_refresh_text", FN_GROUP_MEDIA, 14},
    {FN_BROWSER_SEARCH, "browser_search_text", FN_GROUP_MEDIA, 15},
    {FN_EMAIL, "email_text", FN_GROUP_MEDIA, 16},
    {FN_CALCULATOR, "calculator_text", FN_GROUP_MEDIA, 17},
    {FN_MY_COMPUTER, "my_computer_text", FN_GROUP_MEDIA, 18},
    {FN_CODE_115, "", FN_GROUP_NONE, 0},
};

} // namespace

// Just the value 7 selects the second table; any other value, 0 included, falls back to the one
// with 3.
const FunctionCodeTable& FunctionCodeTableFor(const ModelDescriptor& model) {
    return model.keyPage.easyAimTableParameter == 7 ? kTableEasyAim7 : kTableEasyAim3;
}

// The scan has no early exit, which is what lets a later row override an earlier one. Narrowing to
// a byte loses nothing with the tables built above, whose largest value is 61.
DeviceFunctionBytes LookUpFunctionCode(const FunctionCodeTable& table, std::uint8_t code) {
    DeviceFunctionBytes bytes{0, 0, 0};
    for (const FunctionCodeRow& row : table) {
        if (row.functionCode == code) {
            bytes = {static_cast<std::uint8_t>(row.deviceFunction),
                     static_cast<std::uint8_t>(row.deviceModifiers),
                     static_cast<std::uint8_t>(row.deviceParameter)};
        }
    }
    // Every row above has a nonzero device function, so a zero here means the code had no row;
    // FN_OFF itself gives 1, 0, 0.
    return bytes;
}

std::span<const FunctionCodeInfo> FunctionCodeVocabulary() {
    return kVocabulary;
}

const FunctionCodeInfo* FindFunctionCode(std::uint8_t code) {
    const auto* it =
        std::find_if(std::begin(kVocabulary), std::end(kVocabulary),
                     [code](const FunctionCodeInfo& info) { return info.code == code; });
    // The end pointer lies past the last entry and must not be read, so a gap in the codes such as
    // 15 or 53 gives null instead.
    return it == std::end(kVocabulary) ? nullptr : it;
}

} // namespace velqor
