#include "ui/keys/KeyNames.h"

#include "ui/keys/KeyCodeTable.h"
#include "ui/keys/XkbKeyboardLayout.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace velqor {
namespace {

// Shows which text key was looked up.
QString BracketedKey(const QString& textKey) {
    // An expected "[key_Enter]" means the name came from the texts, a bare "A" that it came from
    // the layout. Without the brackets both routes could give the same string unnoticed.
    return QLatin1Char('[') + textKey + QLatin1Char(']');
}

// "layout" or "layout:variant", compiled once.
const KeyboardLayout& Layout(const std::string& name) {
    // Shared by all tests of the program, since compiling a keymap is slow compared with a lookup.
    // The returned references stay valid as the map grows, because each layout is held by pointer
    // and entries are never removed.
    static std::map<std::string, std::unique_ptr<XkbKeyboardLayout>> layouts;
    auto& layout = layouts[name];
    if (!layout) {
        // "us:dvorak" becomes layout "us" with variant "dvorak". Without a colon the position is
        // npos, the variant stays empty and the substring below is the whole name.
        const auto colon = name.find(':');
        const QString variant =
            colon == std::string::npos ? QString() : QString::fromStdString(name.substr(colon + 1));
        layout = XkbKeyboardLayout::Create({QStringLiteral("evdev"),
                                            QStringLiteral("pc105"),
                                            QString::fromStdString(name.substr(0, colon)),
                                            variant,
                                            {}});
    }
    if (!layout) {
        // A recorded failure does not stop the test, and there is no layout to return a reference
        // to, so the program has to end here.
        ADD_FAILURE() << "no keymap for " << name << " (keyboard data missing?)";
        std::abort();
    }
    return *layout;
}

// Several rows can share a usage or a scan code, and the searches return the first match. The
// order of the table is therefore part of its meaning.
TEST(KeyCodeTable, RowsAndFirstMatches) {
    for (const KeyCodeRow& row : KeyCodeTable) {
        EXPECT_NE(row.virtualKey, 0);
        EXPECT_NE(row.hidUsage, 0);
    }
    EXPECT_EQ(KeyCodeTable.back().virtualKey, 0xF8);
    // The row of 0xDF has usage 0x38 too. Getting 0xBF shows that its row comes first.
    EXPECT_EQ(FindKeyRowByHidUsage(0x38)->virtualKey, 0xBF);
    EXPECT_EQ(FindKeyRowByScanCode(0x35)->virtualKey, 0xBF);
    // Scan code 0 marks rows without one of their own, yet the search does not treat it specially
    // and returns the first such row.
    EXPECT_EQ(FindKeyRowByScanCode(0)->virtualKey, 0x2C);
    // Neither value has a row, and the searches answer with a null pointer. Callers have to check
    // it before they use the row.
    EXPECT_EQ(FindKeyRowByHidUsage(0x32), nullptr);
    EXPECT_EQ(FindKeyRowByVirtualKey(0x10), nullptr);
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // The index keeps names unique, as many cases share a layout: "us_0", "us_1". GoogleTest
    // accepts only letters, digits and underscores here, so a case can't use a name with a colon
    // such as "us:dvorak".
    return std::string(info.param.layout) + "_" + std::to_string(info.index);
}

// For a key without a usage, known is false and usage is 0. The name is independent of that: 0x10
// has a name but no usage, 0xF1 a usage but no name.
struct VirtualKeyCase {
    const char* layout;
    std::int32_t virtualKey;
    bool known;
    std::int32_t usage;
    const char* name;
};

// GoogleTest finds this by argument type and uses it in failure messages in place of the raw bytes
// of the struct.
void PrintTo(const VirtualKeyCase& c, std::ostream* os) {
    *os << c.layout << " virtual key " << c.virtualKey;
}

class VirtualKeys : public testing::TestWithParam<VirtualKeyCase> {};

TEST_P(VirtualKeys, UsageAndName) {
    const VirtualKeyCase& c = GetParam();
    const KeyboardLayout& layout = Layout(c.layout);
    // Starts at a value no case expects, so the 0 expected for unknown keys proves that the
    // function writes the result even when it returns false.
    std::int32_t usage = -1;
    EXPECT_EQ(VirtualKeyToHidUsage(c.virtualKey, usage, layout), c.known);
    EXPECT_EQ(usage, c.usage);
    EXPECT_EQ(GetVirtualKeyName(c.virtualKey, layout, BracketedKey), QString::fromUtf8(c.name));
}

// The usage names a position, the virtual key what the layout puts there. In the French cases A
// gives 0x14, where the US layout has Q, and M gives 0x33, where it has the semicolon. Keys named
// by text, such as F1, give the same result in both layouts.
INSTANTIATE_TEST_SUITE_P(
    KeyNames, VirtualKeys,
    testing::Values(
        VirtualKeyCase{"us", 0x41, true, 0x04, "A"}, VirtualKeyCase{"us", 0x51, true, 0x14, "Q"},
        VirtualKeyCase{"us", 0x30, true, 0x27, "0"}, VirtualKeyCase{"us", 0xBA, true, 0x33, ";"},
        VirtualKeyCase{"us", 0xBF, true, 0x38, "/"},
        // No key of the layout gives 0xDF: it keeps its own usage.
        VirtualKeyCase{"us", 0xDF, true, 0x38, ""},
        VirtualKeyCase{"us", 0x0D, true, 0x28, "[key_Enter]"},
        VirtualKeyCase{"us", 0x70, true, 0x3A, "[key_F1]"},
        VirtualKeyCase{"us", 0x7B, true, 0x45, "[key_F12]"},
        VirtualKeyCase{"us", 0x2C, true, 0x46, "[key_Print Scr]"},
        VirtualKeyCase{"us", 0x6E, true, 0x63, "[key_Num_.]"},
        VirtualKeyCase{"us", 0x60, true, 0x62, "[key_Num_0]"},
        VirtualKeyCase{"us", 0x69, true, 0x61, "[key_Num_9]"},
        VirtualKeyCase{"us", 0x10, false, 0, "[key_LShift]"},
        VirtualKeyCase{"us", 0xA0, true, 0xE1, "[key_LShift]"},
        VirtualKeyCase{"us", 0xA5, true, 0xE6, "[key_RAlt]"},
        VirtualKeyCase{"us", 0xF0, true, 0xF0, "[key_Caplk]"},
        VirtualKeyCase{"us", 0xF1, true, 0xF1, ""}, VirtualKeyCase{"us", 0x07, false, 0, ""},
        VirtualKeyCase{"us", -1, false, 0, ""},
        // German: Y and Z swap places; letters keep their own case rules.
        VirtualKeyCase{"de", 0x5A, true, 0x1C, "Z"}, VirtualKeyCase{"de", 0x59, true, 0x1D, "Y"},
        VirtualKeyCase{"de", 0xBD, true, 0x38, "-"},
        // French: A sits in the place of the US Q, the digits are shifted.
        VirtualKeyCase{"fr", 0x41, true, 0x14, "A"}, VirtualKeyCase{"fr", 0x51, true, 0x04, "Q"},
        VirtualKeyCase{"fr", 0x4D, true, 0x33, "M"}, VirtualKeyCase{"fr", 0x31, true, 0x1E, "&"},
        VirtualKeyCase{"fr", 0x70, true, 0x3A, "[key_F1]"}),
    CaseName<VirtualKeyCase>);

// The opposite direction: from a position to its name. An empty name is the expected answer for a
// usage that has none.
struct UsageCase {
    const char* layout;
    std::int32_t usage;
    const char* name;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.layout << " usage " << c.usage;
}

class HidUsages : public testing::TestWithParam<UsageCase> {};

TEST_P(HidUsages, Name) {
    const UsageCase& c = GetParam();
    const KeyboardLayout& layout = Layout(c.layout);
    EXPECT_EQ(GetHidUsageName(c.usage, layout, BracketedKey), QString::fromUtf8(c.name));
}

// Letters are named by their capital, so French 0x1F gives É, while ß stays as it is. The cases
// also touch the edges of the ranges: 0xE7 still has a name and 0xE8 none, 0xF5 is the last mouse
// button and 0xF6 is empty, and zero or negative values give an empty name too.
INSTANTIATE_TEST_SUITE_P(
    KeyNames, HidUsages,
    testing::Values(UsageCase{"us", 0x04, "A"}, UsageCase{"us", 0x14, "Q"},
                    UsageCase{"us", 0x1E, "1"}, UsageCase{"us", 0x2F, "["},
                    UsageCase{"us", 0x38, "/"}, UsageCase{"us", 0x28, "[key_Enter]"},
                    UsageCase{"us", 0x2C, "[key_Space]"}, UsageCase{"us", 0x39, "[key_Caplk]"},
                    UsageCase{"us", 0x3A, "[key_F1]"}, UsageCase{"us", 0x45, "[key_F12]"},
                    UsageCase{"us", 0x46, "[key_Print Scr]"}, UsageCase{"us", 0x52, "[key_Up]"},
                    UsageCase{"us", 0x58, "[key_Num_Enter]"}, UsageCase{"us", 0x59, "[key_Num_1]"},
                    UsageCase{"us", 0x61, "[key_Num_9]"}, UsageCase{"us", 0x62, "[key_Num_0]"},
                    UsageCase{"us", 0x63, "[key_Num_.]"}, UsageCase{"us", 0x64, "[key_\\]"},
                    UsageCase{"us", 0x65, "[key_APP]"}, UsageCase{"us", 0x66, ""},
                    UsageCase{"us", 0x82, "[Sleep]"}, UsageCase{"us", 0x88, "[Kana/Roma]"},
                    UsageCase{"us", 0xDD, "[`]"}, UsageCase{"us", 0xE0, "[key_LCtrl]"},
                    UsageCase{"us", 0xE7, "[key_RWin]"}, UsageCase{"us", 0xE8, ""},
                    UsageCase{"us", 0xEF, ""}, UsageCase{"us", 0xF1, "[L_Button]"},
                    UsageCase{"us", 0xF5, "[Forward_Button]"}, UsageCase{"us", 0x32, ""},
                    UsageCase{"us", 0, ""}, UsageCase{"us", 3, ""}, UsageCase{"us", 0xF6, ""},
                    UsageCase{"us", 0xFF, ""}, UsageCase{"us", -5, ""}, UsageCase{"de", 0x1C, "Z"},
                    UsageCase{"de", 0x1D, "Y"}, UsageCase{"de", 0x2F, "Ü"},
                    UsageCase{"de", 0x2D, "ß"}, UsageCase{"de", 0x35, "^"},
                    UsageCase{"fr", 0x14, "A"}, UsageCase{"fr", 0x04, "Q"},
                    UsageCase{"fr", 0x10, ","}, UsageCase{"fr", 0x1F, "É"}),
    CaseName<UsageCase>);

// Every character key, whatever the layout, reaches the usage of its own position, and the
// usage's name is what the key types there.
TEST(KeyNames, CharacterKeysKeepTheirPosition) {
    // Includes a layout with another script and one given as a variant, where letters are far from
    // their US places.
    for (const char* name : {"us", "de", "fr", "ru", "us:dvorak"}) {
        const KeyboardLayout& layout = Layout(name);
        for (const KeyCodeRow& row : KeyCodeTable) {
            // Leaves out usages above the character block, rows whose scan code can't be looked
            // up, and 0xDF, which shares usage 0x38 with another row.
            if (row.hidUsage > 0x38 || row.scanCode == 0 || row.virtualKey == 0xDF) {
                continue;
            }
            // Goes from the position to the layout's virtual key and back to a usage with the same
            // layout. In German, scan code 0x35 gives 0xBD, and that must lead to 0x38 again.
            const std::int32_t virtualKey = layout.ScanCodeToVirtualKey(row.scanCode);
            // No row has usage 0, so a call that leaves the value unwritten can't pass the
            // comparison.
            std::int32_t usage = 0;
            EXPECT_TRUE(VirtualKeyToHidUsage(virtualKey, usage, layout));
            EXPECT_EQ(usage, row.hidUsage) << name << " scan code " << row.scanCode;
        }
    }
}

// Calls Create directly, because the Layout helper would end the program when it gets a null
// pointer.
TEST(KeyNames, UnknownLayoutIsRefused) {
    EXPECT_EQ(XkbKeyboardLayout::Create({QStringLiteral("evdev"),
                                         QStringLiteral("pc105"),
                                         QStringLiteral("no_such_layout"),
                                         {},
                                         {}}),
              nullptr);
}

} // namespace
} // namespace velqor
