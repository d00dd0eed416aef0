/*
 * Turns a slot's stored assignment into what its button shows. Fire and easy-aim keys carry their
 * value on models whose labels show parameters, keyboard keys put their modifiers before the usage
 * name, and macro keys show directory and name. The rest, and parameter keys on other models, take
 * a text key from the function code table.
 */
#include "buttons/KeyLabel.h"

#include "model/FunctionCodes.h"
#include "model/KeyAssignment.h"

#include <array>

namespace velqor {

namespace {

constexpr int kFireStepMs = 10;
constexpr int kEasyAimStep = 50;

struct ModifierText {
    std::uint8_t bit;
    const char* key;
};
// The order here is the order in the label, so Ctrl comes before Shift whichever was chosen first.
constexpr std::array<ModifierText, 4> kModifierTexts{{
    {KEY_MOD_CTRL, "keyboard_ctrl_text"},
    {KEY_MOD_SHIFT, "keyboard_shift_text"},
    {KEY_MOD_ALT, "keyboard_alt_text"},
    {KEY_MOD_WIN, "keyboard_win_text"},
}};

} // namespace

KeyLabel KeyLabelOf(const KeyLabelFields& key, const ModelDescriptor& model, const TextLookup& text,
                    const std::function<QString(std::int32_t usage)>& usageName) {
    const bool showsParameters = model.keyPage.labelsShowParameters;
    switch (key.functionCode) {
    case FN_FIRE_BUTTON:
        // A stored interval of 3 reads 30 MS.
        if (showsParameters)
            return {QStringLiteral("%1-%2 MS")
                        .arg(text(QStringLiteral("fire_button_text")))
                        .arg(key.fireInterval * kFireStepMs)};
        break;
    case FN_EASY_AIM:
        if (showsParameters)
            return {QStringLiteral("%1-%2")
                        .arg(text(QStringLiteral("easy_aim_text")))
                        .arg(key.easyAimLevel * kEasyAimStep)};
        break;
    case FN_KEYBOARD_KEY: {
        QString label;
        for (const ModifierText& modifier : kModifierTexts) {
            if (key.modifiers & modifier.bit)
                label += text(QLatin1String(modifier.key)) + u'+';
        }
        return {label + usageName(key.usage)};
    }
    case FN_MACRO:
    case FN_LEFT_MACRO: {
        const char* prefix =
            key.functionCode == FN_MACRO ? "assign_macro_text" : "assign_left_macro_text";
        return {text(QLatin1String(prefix)) + key.macroDirectory + u'-' + key.macroName};
    }
    default:
        break;
    }
    const FunctionCodeInfo* info = FindFunctionCode(key.functionCode);
    // A code the table lacks, or one without a text key, gives an empty label that is not a text
    // key.
    if (!info || info->labelKey.empty())
        return {};
    return {
        QString::fromLatin1(info->labelKey.data(), static_cast<qsizetype>(info->labelKey.size())),
        true};
}

} // namespace velqor
