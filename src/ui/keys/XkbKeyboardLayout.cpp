/*
 * Turns one group of an xkb keymap into three arrays: virtual key by scan code, scan code by
 * virtual key, and text by scan code. FromKeymap fills them in a fixed order: character keys by
 * what they type, then keys with a fixed function, then the texts. The later passes rely on the
 * earlier ones, since fixed keys fill only empty slots and texts are read only for keys that have
 * a virtual key. Once built, a layout answers from the arrays and no longer needs the keymap.
 * Throughout, 0 means "none".
 */
#include "ui/keys/XkbKeyboardLayout.h"

#include "ui/keys/KeyCodeTable.h"

#include <optional>
#include <utility>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace velqor {
namespace {

// Evdev key codes are xkb key codes minus 8.
constexpr xkb_keycode_t kXkbKeycodeOffset = 8;

// Both codes index the tables without a range check, so a new row must keep them below kCodeCount.
struct FixedKey {
    std::int32_t virtualKey;
    std::int32_t scanCode;
};

// Keys whose virtual key does not depend on the layout. The first row of a virtual key gives its
// scan code, so keypad Enter (96) only maps to Enter.
// clang-format off
constexpr FixedKey kFixedKeys[] = {
    {0x1B, 1}, {0x08, 14}, {0x09, 15}, {0x0D, 28}, {0xA2, 29}, {0xA0, 42}, {0xA1, 54},
    {0x6A, 55}, {0xA4, 56}, {0x20, 57}, {0x14, 58},
    {0x70, 59}, {0x71, 60}, {0x72, 61}, {0x73, 62}, {0x74, 63}, {0x75, 64}, {0x76, 65},
    {0x77, 66}, {0x78, 67}, {0x79, 68}, {0x90, 69}, {0x91, 70},
    {0x67, 71}, {0x68, 72}, {0x69, 73}, {0x6D, 74}, {0x64, 75}, {0x65, 76}, {0x66, 77},
    {0x6B, 78}, {0x61, 79}, {0x62, 80}, {0x63, 81}, {0x60, 82}, {0x6E, 83},
    {0xE2, 86}, {0x7A, 87}, {0x7B, 88},
    {0x0D, 96}, {0xA3, 97}, {0x6F, 98}, {0x2C, 99}, {0xA5, 100},
    {0x24, 102}, {0x26, 103}, {0x21, 104}, {0x25, 105}, {0x27, 106}, {0x23, 107}, {0x28, 108},
    {0x22, 109}, {0x2D, 110}, {0x2E, 111}, {0x13, 119}, {0x5B, 125}, {0x5C, 126}, {0x5D, 127},
};
// clang-format on

template <typename From, typename To, std::size_t N>
To Lookup(const std::pair<From, To> (&table)[N], From key) {
    for (const auto& [from, to] : table) {
        if (from == key) {
            return to;
        }
    }
    return To{};
}

// The virtual keys that a US layout gives to punctuation characters.
constexpr std::pair<char32_t, std::int32_t> kUsPunctuation[] = {
    {U'-', 0xBD},  {U'=', 0xBB}, {U'[', 0xDB}, {U']', 0xDD}, {U'\\', 0xDC}, {U';', 0xBA},
    {U'\'', 0xDE}, {U'`', 0xC0}, {U',', 0xBC}, {U'.', 0xBE}, {U'/', 0xBF},
};

// The accents that dead keys stand for.
constexpr std::pair<xkb_keysym_t, char32_t> kDeadKeyAccents[] = {
    {XKB_KEY_dead_grave, U'`'},          {XKB_KEY_dead_acute, U'\u00B4'},
    {XKB_KEY_dead_circumflex, U'^'},     {XKB_KEY_dead_tilde, U'~'},
    {XKB_KEY_dead_diaeresis, U'\u00A8'}, {XKB_KEY_dead_abovering, U'\u02DA'},
    {XKB_KEY_dead_cedilla, U'\u00B8'},
};

// A keymap and the layout group of it that is in effect.
struct Group {
    // Borrowed: the caller keeps the keymap alive while the tables are built.
    xkb_keymap* keymap;
    xkb_layout_index_t layout;
};

// The character of a key at a shift level of the group; 0 when it types none.
char32_t KeyCharacter(const Group& group, std::int32_t scanCode, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(
        group.keymap, static_cast<xkb_keycode_t>(scanCode) + kXkbKeycodeOffset, group.layout, level,
        &syms);
    // A level with no keysym, or with several, does not stand for a single character.
    if (count != 1) {
        return 0;
    }
    // Dead keys are looked up first, because their keysyms have no Unicode value and would come
    // out as 0 below.
    if (const char32_t accent = Lookup(kDeadKeyAccents, syms[0])) {
        return accent;
    }
    const char32_t c = xkb_keysym_to_utf32(syms[0]);
    // Keys such as Backspace, Enter and Escape convert to control codes; those count as no text.
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    return control ? 0 : c;
}

// Windows letter keys have the code of the capital letter: 'q' is 113 - 97 + 65 = 81, the code of
// 'Q'. Accented and non-Latin letters give no value.
std::optional<std::int32_t> LatinLetterVirtualKey(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return static_cast<std::int32_t>(c - U'a' + 'A');
    }
    if (c >= U'A' && c <= U'Z') {
        return static_cast<std::int32_t>(c);
    }
    return std::nullopt;
}

std::optional<std::int32_t> DigitVirtualKey(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<std::int32_t>(c);
    }
    return std::nullopt;
}

// The gap from 0x28 to 0x2C holds Enter, Escape, Backspace, Tab and Space, which kFixedKeys
// covers. This range is narrower than that of the function of the same name in KeyNames.cpp.
bool IsCharacterUsage(std::int32_t usage) {
    return (usage >= 0x04 && usage <= 0x27) || (usage >= 0x2D && usage <= 0x38);
}

using Tables = XkbKeyboardLayout::Tables;

// Gives the key the virtual key when both are still free.
bool Assign(Tables& tables, std::int32_t scanCode, std::int32_t virtualKey) {
    // Both slots are tested before either is written, so a refusal changes nothing and the caller
    // can try another virtual key.
    if (tables.virtualKeyOfScanCode[scanCode] != 0 ||
        tables.scanCodeOfVirtualKey[virtualKey] != 0) {
        return false;
    }
    tables.virtualKeyOfScanCode[scanCode] = virtualKey;
    tables.scanCodeOfVirtualKey[virtualKey] = scanCode;
    return true;
}

// Letter, digit and punctuation keys. Each gets one of the key table's character virtual keys,
// and no two keys get the same one.
void AssignCharacterKeys(Tables& tables, const Group& keymap) {
    std::vector<std::int32_t> freeVirtualKeys;
    std::vector<std::int32_t> unassigned;
    for (const KeyCodeRow& row : KeyCodeTable) {
        if (!IsCharacterUsage(row.hidUsage)) {
            continue;
        }
        // Filled before the check below, so the second virtual key of a key also remains available
        // as a spare. Entries are not removed once used; Assign turns them down later.
        freeVirtualKeys.push_back(row.virtualKey);
        if (FindKeyRowByScanCode(row.scanCode) != &row) {
            continue; // a second virtual key for the same key
        }
        const auto letter = LatinLetterVirtualKey(KeyCharacter(keymap, row.scanCode, 0));
        auto digit = DigitVirtualKey(KeyCharacter(keymap, row.scanCode, 0));
        // The shifted level serves layouts that type digits with Shift. On a French layout scan
        // code 2 types '&' alone and '1' with Shift, so it gets 0x31.
        if (!digit) {
            digit = DigitVirtualKey(KeyCharacter(keymap, row.scanCode, 1));
        }
        // A key whose letter is already taken does not fall back to its digit; it joins the
        // unassigned keys.
        const bool assigned = (letter && Assign(tables, row.scanCode, *letter)) ||
                              (!letter && digit && Assign(tables, row.scanCode, *digit));
        if (!assigned) {
            unassigned.push_back(row.scanCode);
        }
    }
    // Keys that type no letter or digit: by the US punctuation they type, else by their US
    // position, else the first character virtual key still free.
    std::erase_if(unassigned, [&](std::int32_t scanCode) {
        // This pass covers all remaining keys before any goes by position, so that a character's
        // own key has first claim. On a French layout scan code 51 types ';' and gets 0xBA,
        // although its US position would give 0xBC. The predicate assigns as it tests, and erases
        // the keys that succeeded.
        const std::int32_t byCharacter = Lookup(kUsPunctuation, KeyCharacter(keymap, scanCode, 0));
        return byCharacter != 0 && Assign(tables, scanCode, byCharacter);
    });
    std::erase_if(unassigned, [&](std::int32_t scanCode) {
        // The row exists, because only scan codes found through FindKeyRowByScanCode above entered
        // the list.
        return Assign(tables, scanCode, FindKeyRowByScanCode(scanCode)->virtualKey);
    });
    for (const std::int32_t scanCode : unassigned) {
        // Table order decides which spare a key gets, so reordering the rows can change the
        // result.
        for (const std::int32_t virtualKey : freeVirtualKeys) {
            if (Assign(tables, scanCode, virtualKey)) {
                break;
            }
        }
    }
}

// Fills the two directions separately, unlike Assign. For {0x0D, 96} the key gets Enter as its
// virtual key, while 0x0D keeps scan code 28 from the earlier row.
void AssignFixedKeys(Tables& tables) {
    for (const FixedKey& key : kFixedKeys) {
        if (tables.virtualKeyOfScanCode[key.scanCode] == 0) {
            tables.virtualKeyOfScanCode[key.scanCode] = key.virtualKey;
        }
        if (tables.scanCodeOfVirtualKey[key.virtualKey] == 0) {
            tables.scanCodeOfVirtualKey[key.virtualKey] = key.scanCode;
        }
    }
}

void TakeKeyTexts(Tables& tables, const Group& keymap) {
    // Starts at 1 because scan code 0 means no key.
    for (std::size_t scanCode = 1; scanCode < XkbKeyboardLayout::kCodeCount; ++scanCode) {
        if (tables.virtualKeyOfScanCode[scanCode] != 0) {
            const char32_t c = KeyCharacter(keymap, static_cast<std::int32_t>(scanCode), 0);
            if (c != 0) {
                // One code point can take two UTF-16 units, hence a QString per key and not a
                // QChar.
                tables.textOfScanCode[scanCode] = QString::fromUcs4(&c, 1);
            }
        }
    }
}

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

std::unique_ptr<xkb_keymap, KeymapDeleter> CompileKeymap(const KeyboardLayoutNames& names) {
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) {
        return nullptr;
    }
    // The byte arrays need names of their own: rmlvo holds bare pointers into them until the
    // keymap is compiled.
    const QByteArray rules = names.rules.toUtf8();
    const QByteArray model = names.model.toUtf8();
    const QByteArray layout = names.layout.toUtf8();
    const QByteArray variant = names.variant.toUtf8();
    const QByteArray options = names.options.toUtf8();
    const auto orDefault = [](const QByteArray& name) {
        // Null asks xkbcommon for its default, while an empty options string would mean no options
        // at all.
        return name.isEmpty() ? nullptr : name.constData();
    };
    const xkb_rule_names rmlvo{orDefault(rules), orDefault(model), orDefault(layout),
                               orDefault(variant), orDefault(options)};
    // The keymap holds its own reference to the context, so it outlives the local one.
    return std::unique_ptr<xkb_keymap, KeymapDeleter>(
        xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

} // namespace

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::Create(const KeyboardLayoutNames& names) {
    const auto keymap = CompileKeymap(names);
    return keymap ? FromKeymap(keymap.get(), 0) : nullptr;
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::FromKeymap(xkb_keymap* keymap,
                                                                 std::uint32_t layout) {
    if (keymap == nullptr) {
        return nullptr;
    }
    // A group the keymap lacks wraps around, as xkbcommon takes it.
    const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap);
    // With 2 groups, layout 3 becomes group 1. The test for 0 avoids a division by zero.
    const Group group{keymap, groups > 0 ? layout % groups : 0};
    Tables tables;
    AssignCharacterKeys(tables, group);
    AssignFixedKeys(tables);
    TakeKeyTexts(tables, group);
    return std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout(std::move(tables)));
}

std::int32_t XkbKeyboardLayout::VirtualKeyToScanCode(std::int32_t virtualKey) const {
    // Callers may pass any number; codes outside 0 to 255 give 0 instead of reading past the
    // array.
    const bool inRange = virtualKey >= 0 && static_cast<std::size_t>(virtualKey) < kCodeCount;
    return inRange ? tables_.scanCodeOfVirtualKey[virtualKey] : 0;
}

std::int32_t XkbKeyboardLayout::ScanCodeToVirtualKey(std::int32_t scanCode) const {
    const bool inRange = scanCode >= 0 && static_cast<std::size_t>(scanCode) < kCodeCount;
    return inRange ? tables_.virtualKeyOfScanCode[scanCode] : 0;
}

QString XkbKeyboardLayout::VirtualKeyText(std::int32_t virtualKey) const {
    // Texts are stored by key, so the virtual key is first traced to its scan code.
    const std::int32_t scanCode = VirtualKeyToScanCode(virtualKey);
    return scanCode == 0 ? QString() : tables_.textOfScanCode[scanCode];
}

} // namespace velqor
