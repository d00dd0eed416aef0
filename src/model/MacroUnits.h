#pragma once

// How much room a macro's steps take in the mouse's macro pages, as the editor estimates it
// before a save: in 2-byte units, at most kMacroUnitsMax.

#include "model/MacroRecords.h"
#include "model/ModelTable.h"

#include <cstdint>

namespace velqor {

inline constexpr std::int32_t kMacroUnitsMax = 231;

// The units of one step of the kind with the delay.
std::int32_t MacroStepUnits(const ModelDescriptor& model, std::uint8_t kind, std::uint16_t delay);

// The units of the first count steps of the actions (16- or 20-byte steps).
template <class Action>
std::int32_t EstimateMacroUnits(const ModelDescriptor& model, const Action* actions,
                                std::int32_t count) {
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < count; ++i)
        total += MacroStepUnits(model, actions[i].kind, actions[i].delay);
    return total;
}

} // namespace velqor
