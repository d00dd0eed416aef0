/*
 * Checks the tables that tie the rows of the function tabs to function codes, in both directions,
 * and the model settings that decide which extra controls the key panel has. The expected codes
 * are written in row order, so a position in a list is the row number the functions use, counted
 * from 0. Changing a row's place therefore means changing the list here as well.
 */
#include "buttons/KeyOptionRows.h"

#include "model/ModelTable.h"

#include <gtest/gtest.h>
#include <vector>

namespace velqor {
namespace {

// One tab: its group selects the row-to-code direction, and index is the function for the way
// back.
struct TabRows {
    FunctionGroup group;
    int (*index)(std::int32_t);
    std::vector<std::uint8_t> codes; // row 1 first
};

TEST(KeyOptionRows, EachRowStandsForItsCodeBothWays) {
    std::vector<std::uint8_t> shortcuts;
    // Codes 32 to 46 fill 15 rows, and the screen capture added after them makes row 16.
    for (std::uint8_t code = 32; code <= 46; ++code)
        shortcuts.push_back(code);
    shortcuts.push_back(FN_SCREEN_CAPTURE);
    std::vector<std::uint8_t> media;
    // Two runs with a gap: 64 to 71 give 8 rows and 80 to 89 give 10, 18 together. Code 80 is thus
    // at index 8.
    for (std::uint8_t code = 64; code <= 71; ++code)
        media.push_back(code);
    for (std::uint8_t code = 80; code <= 89; ++code)
        media.push_back(code);
    const TabRows tabs[] = {
        {FN_GROUP_MOUSE,
         GetMouseOptionIndex,
         {1, 2, 3, 4, 5, 9, 10, 22, 11, 12, 14, 13, 6, 7, 8, 0}},
        {FN_GROUP_SHORTCUT, GetShortcutOptionIndex, shortcuts},
        {FN_GROUP_MEDIA, GetMultimediaOptionIndex, media},
    };
    for (const TabRows& tab : tabs) {
        for (std::size_t row = 0; row < tab.codes.size(); ++row) {
            // For the mouse tab, index 7 gives code 22 and code 22 gives index 7 again.
            EXPECT_EQ(OptionRowCode(tab.group, static_cast<int>(row)), tab.codes[row]) << row;
            EXPECT_EQ(tab.index(tab.codes[row]), static_cast<int>(row)) << int{tab.codes[row]};
            // Only the low byte of the code counts.
            EXPECT_EQ(tab.index(0x100 | tab.codes[row]), static_cast<int>(row));
        }
    }
    // Ties the lists to the row counts, so a row added to the program without its code here is
    // noticed.
    EXPECT_EQ(static_cast<int>(tabs[0].codes.size()), kMouseRows);
    EXPECT_EQ(static_cast<int>(shortcuts.size()), kShortcutRows);
    EXPECT_EQ(static_cast<int>(media.size()), kMultimediaRows);
}

TEST(KeyOptionRows, CodesWithoutARowMarkTheFirstRow) {
    // Index 0 is also the answer for a real first row, so a caller cannot tell from it that a code
    // has no row.
    for (int code : {19, 21, 23, 47, 48, 49, 51, 52, 54, 55, 56, 115, 200, 16, 17, 24}) {
        EXPECT_EQ(GetMouseOptionIndex(code), 0) << code;
        EXPECT_EQ(GetShortcutOptionIndex(code), 0) << code;
        EXPECT_EQ(GetMultimediaOptionIndex(code), 0) << code;
    }
    EXPECT_EQ(GetShortcutOptionIndex(FN_RIGHT_CLICK), 0) << "a code of another tab";
}

TEST(KeyOptionRows, PanelControlsOfEachModel) {
    using C = KeyParameterControls;
    // Entry n - 1 belongs to model n: models 6 to 9 have the fire edit, model 11 has both sliders.
    const C controls[kModelCount] = {C::None,     C::None,     C::None,       C::None,
                                     C::None,     C::FireEdit, C::FireEdit,   C::FireEdit,
                                     C::FireEdit, C::None,     C::BothSliders};
    for (int n = 1; n <= kModelCount; ++n) {
        EXPECT_EQ(Model(n).keyPage.parameterControls, controls[n - 1]) << n;
        EXPECT_EQ(Model(n).keyPage.hasKeyVibration, n == 2 || n == 11) << n;
    }
}

} // namespace
} // namespace velqor
