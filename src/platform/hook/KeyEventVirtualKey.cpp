/*
 * Turns a Qt key event into a Windows virtual key in two stages. The native scan code goes through
 * the caller's layout first; if that yields nothing, the Qt key is looked up in a fixed table and
 * then in a few ranges. Zero means "no key" in both stages, so it moves control from the first to
 * the second and is also what the caller gets in the end.
 */
#include "platform/hook/KeyEventVirtualKey.h"

#include <QKeyEvent>
#include <utility>

namespace velqor::hook {
namespace {

constexpr quint32 kXkbKeycodeOffset = 8;

// clang-format off
constexpr std::pair<int, std::int32_t> kFunctionKeys[] = {
    {Qt::Key_Escape, 0x1B},   {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Space, 0x20},    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Pause, 0x13},    {Qt::Key_Print, 0x2C},     {Qt::Key_Home, 0x24},
    {Qt::Key_End, 0x23},      {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},
    {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},     {Qt::Key_Shift, 0xA0},     {Qt::Key_Control, 0xA2},
    {Qt::Key_Alt, 0xA4},      {Qt::Key_AltGr, 0xA5},     {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},     {Qt::Key_CapsLock, 0x14},  {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};
// clang-format on

std::int32_t QtKeyVirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    for (const auto& [qtKey, virtualKey] : kFunctionKeys) {
        if (qtKey == key) {
            return virtualKey;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Both sides number these keys consecutively: F5 gives 0x70 + 4 = 0x74.
        return 0x70 + (key - Qt::Key_F1);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // A 7 from the keypad gives 0x67; on the main row it stays 0x37, where Qt's value already
        // is the virtual key.
        return modifiers.testFlag(Qt::KeypadModifier) ? 0x60 + (key - Qt::Key_0) : key;
    }
    // Qt names letter keys by the upper-case Latin letter, as the virtual keys do.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return key;
    }
    return 0;
}

} // namespace

std::int32_t KeyEventVirtualKey(const QKeyEvent& event, const ScanCodeToVirtualKey& layout) {
    const quint32 scanCode = event.nativeScanCode();
    // An empty layout would throw when called. Codes up to 8 are held back because the unsigned
    // subtraction would give 0 or wrap; 38 becomes evdev code 30.
    if (layout && scanCode > kXkbKeycodeOffset) {
        if (const std::int32_t virtualKey =
                layout(static_cast<std::int32_t>(scanCode - kXkbKeycodeOffset))) {
            return virtualKey;
        }
    }
    return QtKeyVirtualKey(event.key(), event.modifiers());
}

} // namespace velqor::hook
