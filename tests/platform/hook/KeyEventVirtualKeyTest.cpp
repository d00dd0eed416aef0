/*
 * Checks how a Qt key event is turned into a virtual key code. The layout is asked first, by the
 * event's scan code, and the Qt key is used only when there is no layout or it returns 0. Most
 * cases go through VirtualKeyOf, which builds a key press and converts it with the small layout
 * defined here.
 */
#include "platform/hook/KeyEventVirtualKey.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace velqor::hook {
namespace {

// A layout that knows three keys by their evdev codes.
std::int32_t TestLayout(std::int32_t evdevCode) {
    // Knows only three codes; 0 for the rest is what sends the conversion on to the Qt key.
    switch (evdevCode) {
    case 16: // the key right of Tab, "A" on a French layout
        return 0x41;
    case 54:
        return 0xA1;
    case 100:
        return 0xA5;
    default:
        return 0;
    }
}

// The scan code is the xkb one, evdev plus 8. Passing 0 imitates a platform that gives none.
std::int32_t VirtualKeyOf(int key, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers = {},
                          const QString& text = {}) {
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, nativeScanCode, 0, 0, text);
    return KeyEventVirtualKey(event, TestLayout);
}

// Scan code 24 less 8 is 16, which the layout maps to 0x41.
TEST(KeyEventVirtualKeyTest, TakesTheLayoutsKeyByScanCode) {
    EXPECT_EQ(VirtualKeyOf(Qt::Key_A, 16 + 8, {}, "a"), 0x41);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Shift, 54 + 8), 0xA1);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_AltGr, 100 + 8), 0xA5);
    // The Qt key says Q, but the key's position decides.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Q, 16 + 8, {}, "q"), 0x41);
}

TEST(KeyEventVirtualKeyTest, FallsBackToTheQtKeyWithoutAScanCodeTheLayoutKnows) {
    struct Case {
        int key;
        quint32 scanCode;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::int32_t virtualKey;
    };
    // Letters and digits use their upper-case ASCII codes whatever the text says: Ctrl+C carries
    // the text 0x03 but gives 0x43. The keypad modifier moves 7 from 0x37 to 0x67. Modifier keys
    // fall back to the left-hand code, as the Qt key does not tell the side.
    const Case cases[] = {
        {Qt::Key_A, 0, {}, "a", 0x41},
        {Qt::Key_Z, 0, Qt::ShiftModifier, "Z", 0x5A},
        {Qt::Key_C, 0, Qt::ControlModifier, "\x03", 0x43},
        {Qt::Key_7, 0, {}, "7", 0x37},
        {Qt::Key_7, 0, Qt::KeypadModifier, "7", 0x67},
        {Qt::Key_Escape, 0, {}, "\x1b", 0x1B},
        {Qt::Key_Return, 0, {}, "\r", 0x0D},
        {Qt::Key_Left, 0, {}, "", 0x25},
        {Qt::Key_F1, 0, {}, "", 0x70},
        {Qt::Key_F12, 0, {}, "", 0x7B},
        {Qt::Key_Shift, 0, {}, "", 0xA0},
        {Qt::Key_Control, 0, {}, "", 0xA2},
        {Qt::Key_Alt, 0, {}, "", 0xA4},
        {Qt::Key_Meta, 0, {}, "", 0x5B},
        {Qt::Key_Shift, 200 + 8, {}, "", 0xA0}, // a scan code the layout does not know
        {Qt::Key_Exclam, 0, Qt::ShiftModifier, "!", 0},
        {Qt::Key_unknown, 0, {}, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOf(c.key, c.scanCode, c.modifiers, c.text), c.virtualKey)
            << "Qt key 0x" << std::hex << c.key;
    }
}

// A null layout must not be called. The scan code is then of no use, and Key_B alone gives 0x42.
TEST(KeyEventVirtualKeyTest, WorksWithoutALayout) {
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_B, {}, 48 + 8, 0, 0, "b");
    EXPECT_EQ(KeyEventVirtualKey(event, nullptr), 0x42);
}

} // namespace
} // namespace velqor::hook
