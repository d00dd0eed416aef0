/*
 * Maps virtual keys to HID usages and finds display names for both. A usage comes from the key
 * table and, for usages 4 to 69, is then corrected by the scan code where the layout puts the key.
 * A name is a fixed text key passed through the caller's lookup or, failing that, the layout's own
 * character in upper case. Usages of character keys are first turned back into virtual keys, so
 * both naming functions end in the same code. No state is kept between calls.
 */
#include "ui/keys/KeyNames.h"

#include "ui/keys/KeyCodeTable.h"

namespace velqor {
namespace {

struct TextKeyEntry {
    std::int32_t code;
    const char* textKey;
};

// clang-format off
constexpr TextKeyEntry kVirtualKeyTextKeys[] = {
    {8, "key_BackSpace"}, {9, "key_Tab"}, {13, "key_Enter"},
    {16, "key_LShift"}, {160, "key_LShift"}, {161, "key_RShift"},
    {17, "key_LCtrl"}, {162, "key_LCtrl"}, {163, "key_RCtrl"},
    {18, "key_LAlt"}, {164, "key_LAlt"}, {165, "key_RAlt"},
    {19, "key_Pause"}, {20, "key_Caplk"}, {240, "key_Caplk"}, {27, "key_Esc"}, {32, "key_Space"},
    {33, "key_Page Up"}, {34, "key_Page Down"}, {35, "key_End"}, {36, "key_Home"},
    {37, "key_Left"}, {38, "key_Up"}, {39, "key_Right"}, {40, "key_Down"},
    {42, "key_Print Scr"}, {44, "key_Print Scr"}, {45, "key_Insert"}, {46, "key_Delete"},
    {91, "key_LWin"}, {92, "key_RWin"}, {93, "key_APP"},
    {106, "key_Num_*"}, {107, "key_Num_+"}, {108, "key_Num_Enter"}, {109, "key_Num_-"},
    {110, "key_Num_."}, {111, "key_Num_/"},
    {144, "key_Num Lock"}, {145, "key_Scroll Lock"},
};

// Keypad 0 has a row here because its usage, 98, follows that of 9 and so falls outside the digit
// formula in HidUsageTextKey.
constexpr TextKeyEntry kHidUsageTextKeys[] = {
    {70, "key_Print Scr"}, {71, "key_Scroll Lock"}, {72, "key_Pause"}, {73, "key_Insert"},
    {74, "key_Home"}, {75, "key_Page Up"}, {76, "key_Delete"}, {77, "key_End"},
    {78, "key_Page Down"}, {79, "key_Right"}, {80, "key_Left"}, {81, "key_Down"}, {82, "key_Up"},
    {83, "key_Num Lock"}, {84, "key_Num_/"}, {85, "key_Num_*"}, {86, "key_Num_-"},
    {87, "key_Num_+"}, {88, "key_Num_Enter"}, {98, "key_Num_0"}, {99, "key_Num_."},
    {100, "key_\\"}, {101, "key_APP"},
    {130, "Sleep"}, {136, "Kana/Roma"}, {221, "`"},
    {224, "key_LCtrl"}, {225, "key_LShift"}, {226, "key_LAlt"}, {227, "key_LWin"},
    {228, "key_RCtrl"}, {229, "key_RShift"}, {230, "key_RAlt"}, {231, "key_RWin"},
    {241, "L_Button"}, {242, "R_Button"}, {243, "M_Button"}, {244, "Backward_Button"},
    {245, "Forward_Button"},
};
// clang-format on

template <std::size_t N>
QString FindTextKey(const TextKeyEntry (&entries)[N], std::int32_t code) {
    for (const TextKeyEntry& entry : entries) {
        if (entry.code == code) {
            return QString::fromLatin1(entry.textKey);
        }
    }
    return {};
}

QString FunctionKeyTextKey(int number) {
    return QStringLiteral("key_F%1").arg(number);
}

QString KeypadDigitTextKey(int digit) {
    return QStringLiteral("key_Num_%1").arg(digit);
}

// The range runs up to 69, which is F12, so function keys also take the detour through the layout
// in VirtualKeyToHidUsage.
bool IsCharacterUsage(std::int32_t usage) {
    return usage >= 4 && usage <= 69;
}

// Upper-cases code unit by code unit, so one character never becomes two.
QString UpperCasePerCharacter(QString text) {
    for (QChar& c : text) {
        // For example 'ß' stays as it is, where QString::toUpper would return "SS".
        c = c.toUpper();
    }
    return text;
}

} // namespace

bool VirtualKeyToHidUsage(std::int32_t virtualKey, std::int32_t& usage,
                          const KeyboardLayout& layout) {
    usage = 0;
    const KeyCodeRow* row = FindKeyRowByVirtualKey(virtualKey);
    if (row == nullptr) {
        return false;
    }
    usage = row->hidUsage;
    if (!IsCharacterUsage(usage)) {
        return true;
    }
    // A key the layout puts on no key keeps its own usage.
    const std::int32_t scanCode = layout.VirtualKeyToScanCode(virtualKey);
    if (scanCode == 0) {
        return true;
    }
    // On a French layout virtual key 65 ('A') starts with usage 4, but the layout puts it on scan
    // code 16, whose row gives usage 20, the place of the US Q. A scan code without a row leaves
    // the table's usage in place.
    if (const KeyCodeRow* byPosition = FindKeyRowByScanCode(scanCode)) {
        usage = byPosition->hidUsage;
    }
    return true;
}

QString VirtualKeyTextKey(std::int32_t virtualKey) {
    if (virtualKey >= 96 && virtualKey <= 105) {
        return KeypadDigitTextKey(virtualKey - 96);
    }
    // 112 gives key_F1 and 123 gives key_F12.
    if (virtualKey >= 112 && virtualKey <= 123) {
        return FunctionKeyTextKey(virtualKey - 111);
    }
    return FindTextKey(kVirtualKeyTextKeys, virtualKey);
}

QString HidUsageTextKey(std::int32_t usage) {
    if (usage >= 58 && usage <= 69) {
        return FunctionKeyTextKey(usage - 57);
    }
    // 89 gives key_Num_1 and 97 gives key_Num_9.
    if (usage >= 89 && usage <= 97) {
        return KeypadDigitTextKey(usage - 88);
    }
    return FindTextKey(kHidUsageTextKeys, usage);
}

QString GetVirtualKeyName(std::int32_t virtualKey, const KeyboardLayout& layout,
                          const TextLookup& text) {
    const QString textKey = VirtualKeyTextKey(virtualKey);
    if (!textKey.isEmpty()) {
        return text(textKey);
    }
    return UpperCasePerCharacter(layout.VirtualKeyText(virtualKey));
}

QString GetHidUsageName(std::int32_t usage, const KeyboardLayout& layout, const TextLookup& text) {
    // The reverse of the detour above: usage 20 has scan code 16, which a French layout turns into
    // virtual key 65, named "A". Without a row the virtual key is 0, which has no text key.
    if (usage >= 4 && usage <= 57) {
        const KeyCodeRow* row = FindKeyRowByHidUsage(usage);
        const std::int32_t virtualKey =
            row == nullptr ? 0 : layout.ScanCodeToVirtualKey(row->scanCode);
        return GetVirtualKeyName(virtualKey, layout, text);
    }
    // These take the virtual key straight from the table; the layout's scan codes play no part in
    // finding it.
    if (usage >= 232 && usage <= 239) {
        const KeyCodeRow* row = FindKeyRowByHidUsage(usage);
        return GetVirtualKeyName(row == nullptr ? 0 : row->virtualKey, layout, text);
    }
    const QString textKey = HidUsageTextKey(usage);
    return textKey.isEmpty() ? QString() : text(textKey);
}

} // namespace velqor
