/*
 * Checks how a key assignment becomes the label of its slot, and how the label's fields are read
 * from a stored record. Text lookup and key naming are passed in as functions, so the fakes here
 * make the result independent of language and keyboard layout. The same function can give
 * different labels on different models, which is why a case names its model.
 */
#include "buttons/KeyLabel.h"

#include "model/FunctionCodes.h"
#include "model/KeyAssignment.h"

#include <gtest/gtest.h>

namespace velqor {
namespace {

// The brackets show that a text was looked up: "<x>" in a result went through this function, a
// bare "x" is still a key.
QString FakeText(const QString& key) {
    return QLatin1Char('<') + key + QLatin1Char('>');
}

// Usage 4 alone has a name here. Usage 0 gives an empty one, so a label of modifiers alone ends in
// "+".
QString FakeUsage(std::int32_t usage) {
    return usage == 4 ? QStringLiteral("A") : QString();
}

TEST(KeyLabel, ShowsTheAssignmentAsTheModelDoes) {
    struct Case {
        int model;
        KeyLabelFields key;
        QString text;
        bool isTextKey;
    };
    const QString dir = QStringLiteral("Games");
    const QString name = QStringLiteral("Burst");
    // A bare text key comes with isTextKey true; a composed or empty label has false. The numbers
    // are scaled: fire interval 3 reads 30 MS on model 9, and aim level 8 reads 400 on model 11.
    // Models 4 and 10 leave them out.
    const Case cases[] = {
        {9, {FN_LEFT_CLICK, 0, 0, 1, 8, {}, {}}, "left_click_text", true},
        {9, {FN_TASK_VIEW, 0, 0, 1, 8, {}, {}}, "task_view_text", true},
        {9, {FN_CODE_52, 0, 0, 1, 8, {}, {}}, "", false},
        {9, {200, 0, 0, 1, 8, {}, {}}, "", false},
        {9, {FN_FIRE_BUTTON, 0, 0, 3, 8, {}, {}}, "<fire_button_text>-30 MS", false},
        {4, {FN_FIRE_BUTTON, 0, 0, 3, 8, {}, {}}, "fire_button_text", true},
        {10, {FN_EASY_AIM, 0, 0, 3, 8, {}, {}}, "easy_aim_text", true},
        {11, {FN_EASY_AIM, 0, 0, 3, 8, {}, {}}, "<easy_aim_text>-400", false},
        {9,
         {FN_KEYBOARD_KEY, KEY_MOD_CTRL | KEY_MOD_SHIFT, 4, 1, 8, {}, {}},
         "<keyboard_ctrl_text>+<keyboard_shift_text>+A",
         false},
        {1,
         {FN_KEYBOARD_KEY, KEY_MOD_ALT | KEY_MOD_WIN, 0, 1, 8, {}, {}},
         "<keyboard_alt_text>+<keyboard_win_text>+",
         false},
        {9, {FN_MACRO, 0, 0, 1, 8, dir, name}, "<assign_macro_text>Games-Burst", false},
        {2, {FN_LEFT_MACRO, 0, 0, 1, 8, dir, name}, "<assign_left_macro_text>Games-Burst", false},
    };
    for (const Case& c : cases) {
        const KeyLabel label = KeyLabelOf(c.key, Model(c.model), FakeText, FakeUsage);
        EXPECT_EQ(label.text, c.text) << c.model << " " << int{c.key.functionCode};
        EXPECT_EQ(label.isTextKey, c.isTextKey) << c.text.toStdString();
    }
}

TEST(KeyLabel, ReadsTheMacroNamesUpToTheirEnd) {
    // The braces zero the record, and those zeros end both names: four letters are copied into the
    // directory without a terminator.
    KeyAssignment key{};
    key.functionCode = FN_MACRO;
    std::u16string_view dir = u"Work";
    std::copy(dir.begin(), dir.end(), key.macroDirectory);
    key.macroName[0] = u'm';
    const KeyLabelFields fields = LabelFieldsOf(key);
    EXPECT_EQ(fields.macroDirectory, QStringLiteral("Work"));
    EXPECT_EQ(fields.macroName, QStringLiteral("m"));
}

} // namespace
} // namespace velqor
