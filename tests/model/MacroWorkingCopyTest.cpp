/*
 * Checks the editing copy of a macro against the record it is loaded from and stored to. A load
 * takes over all steps and resets the insert state, insertions and clearing then work on the copy
 * alone, and a store writes the steps back. The last test prices single steps in units under each
 * macro encoding and pins the largest total a save accepts.
 */
#include "model/MacroWorkingCopy.h"

#include <gtest/gtest.h>

namespace velqor {
namespace {

MacroActionXy Step(std::uint8_t kind, std::uint16_t delay, std::uint8_t code = 4) {
    MacroActionXy action{};
    action.code = code;
    action.kind = kind;
    action.delay = delay;
    return action;
}

// Models 9 and 11 are used because their steps differ in size, 16 and 20 bytes.
TEST(MacroWorkingCopy, LoadAndStoreKeepEveryStepByteOfBothSizes) {
    for (const int number : {9, 11}) {
        SCOPED_TRACE(number);
        const ModelDescriptor& model = Model(number);
        MacroEntry record(model);
        std::uint8_t value = 1;
        // The counter wraps after 255, but neighbouring bytes still differ, so a step copied one
        // byte off would show.
        for (std::uint8_t& byte : record.ActionBytes()) {
            byte = value++;
        }
        record.ActionCount() = 3;
        const MacroEntry original = record;
        MacroWorkingCopy copy;
        // Stale edit state is planted first, so the checks below prove that loading resets it.
        copy.selectedAction = 7;
        copy.inserting = true;
        copy.insertIndex = 2;
        LoadWorkingCopy(copy, record);
        EXPECT_EQ(copy.editCount, 3);
        EXPECT_FALSE(copy.inserting);
        EXPECT_EQ(copy.insertIndex, -1);
        // The last step lies far beyond the count of 3, so loading must copy all 230 steps. For
        // model 9 its code is byte 229 * 16 + 1 = 3665.
        EXPECT_EQ(copy.editActions[229].code, record.ActionBytes()[229 * model.actionSize + 1]);
        std::fill(record.ActionBytes().begin(), record.ActionBytes().end(), 0);
        StoreWorkingCopy(copy, record);
        EXPECT_TRUE(
            std::equal(record.Bytes().begin(), record.Bytes().end(), original.Bytes().begin()));

        // A stored count outside 0..230 opens as the nearest bound.
        record.ActionCount() = -4;
        LoadWorkingCopy(copy, record);
        EXPECT_EQ(copy.editCount, 0);
        EXPECT_EQ(copy.selectedAction, -1);
    }
}

TEST(MacroWorkingCopy, InsertionsKeepTheirOrderAndStopWhenFull) {
    MacroWorkingCopy copy;
    for (std::uint8_t code : {10, 11, 12}) {
        ASSERT_TRUE(InsertMacroAction(copy, Step(ACTION_PRESS, 1, code)));
    }
    EXPECT_EQ(copy.selectedAction, 2);
    // Each insertion moves the insert position on by one, from 1 to 3, so 20 and 21 stay in typing
    // order. The selection moves from 2 to 4, where code 12 ends up.
    copy.insertIndex = 1;
    InsertMacroAction(copy, Step(ACTION_PRESS, 1, 20));
    InsertMacroAction(copy, Step(ACTION_PRESS, 1, 21));
    std::vector<int> codes;
    for (int k = 0; k < copy.editCount; ++k) {
        codes.push_back(copy.editActions[static_cast<std::size_t>(k)].code);
    }
    EXPECT_EQ(codes, (std::vector<int>{10, 20, 21, 11, 12}));
    EXPECT_EQ(copy.insertIndex, 3);
    EXPECT_EQ(copy.selectedAction, 4);

    // Setting the count directly stands for a full macro; the refused step must leave it at 230.
    copy.editCount = 230;
    EXPECT_FALSE(InsertMacroAction(copy, Step(ACTION_PRESS, 1)));
    EXPECT_EQ(copy.editCount, 230);
    ClearWorkingCopy(copy);
    EXPECT_EQ(copy.editCount, 0);
    EXPECT_EQ(copy.selectedAction, -1);
    EXPECT_EQ(copy.editActions[0].code, 0);
}

// A basic move costs 3 units up to 127 ms and 4 from 128 ms, while a basic press stays at 2 even
// for 60000 ms. With long delays the 127 boundary applies again past 25500: 25627 costs 3 and
// 30000 costs 4.
TEST(MacroWorkingCopy, EstimatesFollowTheModelsEncoding) {
    struct Case {
        int model;
        std::uint8_t kind;
        std::uint16_t delay;
        std::int32_t units;
    };
    const Case cases[] = {
        {5, ACTION_MOVE, 128, 4},    {5, ACTION_MOVE, 127, 3},    {5, ACTION_PRESS, 60000, 2},
        {11, ACTION_RELEASE, 1, 1},  {9, ACTION_PRESS, 127, 1},   {9, ACTION_PRESS, 128, 2},
        {9, ACTION_PRESS, 25499, 2}, {9, ACTION_PRESS, 30000, 4}, {9, ACTION_PRESS, 25500 + 127, 3},
        {9, ACTION_MOVE, 25500, 5},  {10, ACTION_MOVE, 60000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " delay " << c.delay);
        MacroWorkingCopy copy;
        InsertMacroAction(copy, Step(c.kind, c.delay));
        EXPECT_EQ(EstimateMacroUnits(Model(c.model), copy), c.units);
    }

    // 116 presses of 200 ms are over the save bound; 115 and one of 100 ms are at it.
    MacroWorkingCopy copy;
    for (int k = 0; k < 116; ++k) {
        InsertMacroAction(copy, Step(ACTION_PRESS, 200));
    }
    EXPECT_EQ(EstimateMacroUnits(Model(5), copy), 232);
    // A 100 ms press costs one unit instead of two, so the total is 115 * 2 + 1 = 231.
    copy.editActions[115].delay = 100;
    EXPECT_EQ(EstimateMacroUnits(Model(5), copy), MACRO_UNITS_MAX);
}

} // namespace
} // namespace velqor
