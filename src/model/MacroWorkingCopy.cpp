/*
 * Moves a macro's steps between its stored record and an editing buffer of wide steps, and inserts
 * and prices steps in that buffer. Edits reach the record only through StoreWorkingCopy, which
 * replaces its steps and action count and leaves names, loop count and flags alone.
 */
#include "model/MacroWorkingCopy.h"

#include <algorithm>
#include <cstring>

namespace velqor {

void LoadWorkingCopy(MacroWorkingCopy& copy, const MacroEntry& record) {
    // Needed before the copy: 16-byte steps leave the last four bytes of each wide step unwritten,
    // and a random delay from the previous macro would remain there.
    copy.editActions = {};
    record.Visit([&copy](const auto& r) {
        for (std::size_t k = 0; k < kMacroActionCount; ++k) {
            std::memcpy(&copy.editActions[k], &r.actions[k], sizeof(r.actions[k]));
        }
        copy.editCount = std::clamp<int>(r.actionCount, 0, kMacroActionCount);
    });
    copy.inserting = false;
    copy.insertIndex = -1;
    if (copy.editCount == 0) {
        copy.selectedAction = -1;
    }
}

void StoreWorkingCopy(const MacroWorkingCopy& copy, MacroEntry& record) {
    record.Visit([&copy](auto& r) {
        for (std::size_t k = 0; k < kMacroActionCount; ++k) {
            // The record's step size sets the length, so a 16-byte record takes the common front
            // and drops the random delay.
            std::memcpy(&r.actions[k], &copy.editActions[k], sizeof(r.actions[k]));
        }
        r.actionCount = copy.editCount;
    });
}

void ClearWorkingCopy(MacroWorkingCopy& copy) {
    copy = MacroWorkingCopy{};
}

bool InsertMacroAction(MacroWorkingCopy& copy, const MacroActionXy& action) {
    if (copy.editCount >= static_cast<int>(kMacroActionCount)) {
        return false;
    }
    // With 5 steps and insertIndex 2, steps 2 to 4 move to 3 to 5, the new one lands at 2 and
    // insertIndex becomes 3, so a run of insertions keeps its order. An index past the end is
    // treated as the end.
    const int at =
        copy.insertIndex < 0 ? copy.editCount : std::min(copy.insertIndex, copy.editCount);
    auto* const begin = copy.editActions.begin();
    // Moves from the back because the ranges overlap; the full check above guarantees the extra
    // place.
    std::move_backward(begin + at, begin + copy.editCount, begin + copy.editCount + 1);
    copy.editActions[static_cast<std::size_t>(at)] = action;
    ++copy.editCount;
    // From -1, the first insertion selects step 0.
    ++copy.selectedAction;
    if (copy.insertIndex >= 0) {
        ++copy.insertIndex;
    }
    return true;
}

namespace {

// Units of one step: its kind's base, one more for a delay that needs a second byte, and on
// the long-delay encoding one per whole 25.5 s.
std::int32_t StepUnits(MacroEncoding encoding, const MacroActionXy& action) {
    const std::int32_t base = action.kind == ACTION_MOVE ? 3 : 1;
    const std::int32_t delay = action.delay;
    if (encoding != MACRO_ENCODING_LONG_DELAY) {
        return base + (delay > 127 ? 1 : 0);
    }
    if (delay <= 127) {
        return base;
    }
    if (delay < 25500) {
        return base + 1;
    }
    // A delay of exactly 25500 gives wholes 1 and rest 0, so a press costs 1 + 1 + 1 = 3 units.
    const std::int32_t wholes = delay / 25500;
    const std::int32_t rest = delay - 25500 * wholes;
    return base + 1 + wholes + (rest > 127 ? 1 : 0);
}

} // namespace

std::int32_t EstimateMacroUnits(const ModelDescriptor& model, const MacroWorkingCopy& copy) {
    std::int32_t units = 0;
    // editCount is a public field, so it is bounded here before it indexes the array.
    const int count = std::clamp<int>(copy.editCount, 0, kMacroActionCount);
    for (int k = 0; k < count; ++k) {
        units += StepUnits(model.macroEncoding, copy.editActions[static_cast<std::size_t>(k)]);
    }
    return units;
}

} // namespace velqor
