/*
 * Holds the packet format choices of each model in a constant table and looks them up by model
 * number.
 */
#include "link/protocol/PacketTraits.h"

#include <array>

namespace velqor {

namespace {

using enum DpiSensorBytes;
using enum DpiValueUnits;
using enum DpiVibrationBits;

// By model number 1 .. 11.
constexpr std::array<PacketTraits, kModelCount> kTraits{{
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, false},
    {PackedLiftAndAngle, FiftiesMinusOne, WhenBatteryNibbleIsOne, false},
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, true},
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, true},
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, true},
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, true},
    {PackedLiftAndAngle, FiftiesMinusOne, Never, true},
    {AngleRippleAngleMotion, FiftiesMinusOne, Never, true},
    {PackedLiftAndAngle, FiftiesMinusOne, Never, true},
    {LiftOnly, Dpi, Never, false},
    {PackedLiftAndAngle, FiftiesMinusOne, Always, false},
}};

} // namespace

const PacketTraits& PacketTraitsOf(const ModelDescriptor& model) {
    // Numbers start at 1 and rows at 0, so model 11 reads row 10. The index is not checked: the
    // number must lie within 1 .. kModelCount.
    return kTraits[static_cast<std::size_t>(model.number - 1)];
}

} // namespace velqor
