#pragma once

// The macro editor's working copy of the open macro: its 230 steps, how many are used, the
// selected step and where the next inserted step goes. Nothing reaches the library until the
// copy is stored into the record.

#include "model/MacroLibrary.h"
#include "model/MacroRecords.h"
#include "model/ModelTable.h"

#include <array>
#include <cstdint>

namespace velqor {

// The largest size estimate that a save accepts.
inline constexpr std::int32_t MACRO_UNITS_MAX = 231;

struct MacroWorkingCopy {
    // Steps in the wide form; on models with 16-byte steps the random delay stays unused.
    std::array<MacroActionXy, kMacroActionCount> editActions{};
    int editCount = 0;
    int selectedAction = -1;
    int insertIndex = -1; // -1: append at the end
    int insertStart = -1; // where the running recording began inserting; -1 when it appends
    bool inserting = false;
};

// Takes all 230 steps and the action count of the record; an insertion run ends, and with no
// steps nothing is selected.
void LoadWorkingCopy(MacroWorkingCopy& copy, const MacroEntry& record);

// Writes all 230 steps and the action count into the record.
void StoreWorkingCopy(const MacroWorkingCopy& copy, MacroEntry& record);

// Zeroes every step; no steps, nothing selected, no insertion run.
void ClearWorkingCopy(MacroWorkingCopy& copy);

// Puts the step at insertIndex, or at the end when that is -1; later steps move down and the
// selection and an insertion point move on by one. False (nothing changed) when the copy is full.
bool InsertMacroAction(MacroWorkingCopy& copy, const MacroActionXy& action);

// The room the used steps take in the mouse's macro pages, in 2-byte units.
std::int32_t EstimateMacroUnits(const ModelDescriptor& model, const MacroWorkingCopy& copy);

} // namespace velqor
