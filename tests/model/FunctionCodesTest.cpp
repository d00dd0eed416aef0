/*
 * Checks the tables that turn a function code into three device bytes for a model, and the
 * vocabulary that describes the codes. Two models' tables are compared row by row, single lookups
 * are checked against expected bytes, and the vocabulary is asked for labels, options and groups.
 */
#include "model/FunctionCodes.h"

#include "model/ModelTable.h"

#include <gtest/gtest.h>
#include <set>

namespace velqor {
namespace {

TEST(FunctionCodes, TablesHave64DistinctCodesAndDifferOnlyInEasyAim) {
    const FunctionCodeTable& three = FunctionCodeTableFor(Model(1));
    const FunctionCodeTable& seven = FunctionCodeTableFor(Model(6));
    std::set<std::int32_t> codes;
    // Rows are compared by index, so both tables must list the same codes in the same order.
    for (std::size_t i = 0; i < kFunctionCodeTableRows; ++i) {
        codes.insert(three[i].functionCode);
        EXPECT_EQ(three[i].functionCode, seven[i].functionCode);
        if (three[i].functionCode != FN_EASY_AIM) {
            EXPECT_EQ(three[i].deviceFunction, seven[i].deviceFunction);
            EXPECT_EQ(three[i].deviceModifiers, seven[i].deviceModifiers);
            EXPECT_EQ(three[i].deviceParameter, seven[i].deviceParameter);
        }
    }
    // The set drops repeats, so this size proves that no code occurs twice.
    EXPECT_EQ(codes.size(), kFunctionCodeTableRows);
    EXPECT_FALSE(codes.contains(FN_TASK_VIEW));
}

TEST(FunctionCodes, LookUpGivesTheDeviceBytes) {
    struct Case {
        int model;
        std::uint8_t code;
        DeviceFunctionBytes bytes;
    };
    // FN_TASK_VIEW, which has no row in the tables compared above, and 200, which the vocabulary
    // does not know, both come back as three zero bytes.
    const Case cases[] = {
        {9, FN_TASK_VIEW, {0, 0, 0}},
        {9, FN_CODE_52, {60, 0, 0}},
        {9, FN_KEYBOARD_KEY, {17, 0, 0}},
        {9, FN_EASY_AIM, {16, 0, 7}},
        {2, FN_EASY_AIM, {16, 0, 3}},
        {11, FN_EASY_AIM, {16, 0, 3}},
        {10, FN_EASY_AIM, {16, 0, 7}},
        {4, FN_FIRE_BUTTON, {8, 0, 0}},
        {9, FN_CUT, {17, 1, 27}},
        {9, FN_CLOSE_WINDOW, {17, 4, 61}},
        {9, FN_SCREEN_CAPTURE, {17, 10, 22}},
        {9, FN_BROWSER_FAVORITES, {17, 3, 18}},
        {9, FN_LEFT_MACRO, {58, 0, 0}},
        {9, FN_OFF, {1, 0, 0}},
        {9, FN_TILT_LEFT, {11, 0, 0}},
        {9, FN_CODE_115, {20, 0, 0}},
        {9, 200, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookUpFunctionCode(FunctionCodeTableFor(Model(c.model)), c.code), c.bytes)
            << "model " << c.model << " code " << int(c.code);
    }
}

TEST(FunctionCodes, VocabularyKnowsLabelsAndTabs) {
    EXPECT_EQ(FindFunctionCode(FN_TASK_VIEW)->labelKey, "task_view_text");
    EXPECT_EQ(FindFunctionCode(FN_CODE_52)->labelKey, "");
    EXPECT_EQ(FindFunctionCode(FN_TILT_RIGHT)->option, 11);
    EXPECT_EQ(FindFunctionCode(FN_MY_COMPUTER)->group, FN_GROUP_MEDIA);
    // An unknown code gives a null pointer; the lines above may dereference because their codes
    // are known.
    EXPECT_EQ(FindFunctionCode(200), nullptr);
    EXPECT_EQ(FunctionCodeVocabulary().size(), kFunctionCodeTableRows + 1); // with FN_TASK_VIEW
}

} // namespace
} // namespace velqor
