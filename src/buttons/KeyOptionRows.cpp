/*
 * Maps function codes to tab rows and back through the code vocabulary, where options count from 1
 * and rows from 0.
 */
#include "buttons/KeyOptionRows.h"

namespace velqor {

namespace {

int OptionIndex(FunctionGroup group, std::int32_t code) {
    const FunctionCodeInfo* info = FindFunctionCode(static_cast<std::uint8_t>(code & 0xFF));
    // Option 0 marks a code without a row. The 0 returned here equals the first row's index, so
    // callers cannot tell them apart.
    if (!info || info->group != group || info->option == 0)
        return 0;
    return info->option - 1;
}

} // namespace

int GetMouseOptionIndex(std::int32_t code) {
    return OptionIndex(FN_GROUP_MOUSE, code);
}

int GetShortcutOptionIndex(std::int32_t code) {
    return OptionIndex(FN_GROUP_SHORTCUT, code);
}

int GetMultimediaOptionIndex(std::int32_t code) {
    return OptionIndex(FN_GROUP_MEDIA, code);
}

std::uint8_t OptionRowCode(FunctionGroup group, int row) {
    for (const FunctionCodeInfo& info : FunctionCodeVocabulary()) {
        if (info.group == group && info.option == row + 1)
            return info.code;
    }
    return FN_OFF;
}

} // namespace velqor
