#pragma once

// The option rows of the button page's mouse, shortcut and multimedia tabs and the function
// code each row stands for, as the code vocabulary gives them.

#include "model/FunctionCodes.h"

#include <cstdint>

namespace velqor {

inline constexpr int kMouseRows = 16;
inline constexpr int kShortcutRows = 16;
inline constexpr int kMultimediaRows = 18;

// The 0-based row of a code (its low 8 bits) on the tab, 0 for a code without a row there.
int GetMouseOptionIndex(std::int32_t code);
int GetShortcutOptionIndex(std::int32_t code);
int GetMultimediaOptionIndex(std::int32_t code);

// The code of the tab's 0-based row; FN_OFF for a row the tab lacks.
std::uint8_t OptionRowCode(FunctionGroup group, int row);

} // namespace velqor
