/*
 * Prices a single macro step from its kind and delay; the template in the header adds these up
 * over a step array.
 */
#include "model/MacroUnits.h"

namespace velqor {

namespace {

constexpr std::uint16_t kShortDelayMax = 127;
constexpr std::int32_t kLongDelayStep = 25500;

} // namespace

std::int32_t MacroStepUnits(const ModelDescriptor& model, std::uint8_t kind, std::uint16_t delay) {
    const std::int32_t base = kind == ACTION_MOVE ? 3 : 1;
    if (delay <= kShortDelayMax)
        return base;
    if (model.macroEncoding != MACRO_ENCODING_LONG_DELAY || delay < kLongDelayStep)
        return base + 1;
    // A press with delay 60000: whole 2, rest 9000, so 1 + 1 + 2 + 1 = 5 units.
    const std::int32_t whole = delay / kLongDelayStep;
    const std::int32_t rest = delay - kLongDelayStep * whole;
    return base + 1 + whole + (rest > kShortDelayMax ? 1 : 0);
}

} // namespace velqor
