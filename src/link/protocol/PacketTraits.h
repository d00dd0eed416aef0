#pragma once

#include "model/ModelTable.h"

#include <cstdint>

namespace velqor {

// How CMD_DPI fills its sensor bytes 3, 4, 6 and 7.
enum class DpiSensorBytes : std::uint8_t {
    AngleRippleAngleMotion, // angleSnap, ripple, -, angleSnap, motionSync
    PackedLiftAndAngle,     // (lift << 4 | ripple), (angle << 4 | motionSync), -, 0, vibration
    LiftOnly,               // lift << 4, 0, -, 0, 0
};

// What CMD_DPI sends as the value of a level.
enum class DpiValueUnits : std::uint8_t {
    FiftiesMinusOne, // the stored units of 50 DPI, minus one
    Dpi,             // the DPI itself
};

// When CMD_DPI byte 7 carries the four vibration switches.
enum class DpiVibrationBits : std::uint8_t {
    Never,
    WhenBatteryNibbleIsOne,
    Always,
};

// Packet format choices of one model that its descriptor does not carry.
struct PacketTraits {
    DpiSensorBytes sensorBytes;
    DpiValueUnits dpiValues;
    DpiVibrationBits vibrationBits;
    bool lightModeInHighHalf; // CMD_LIGHTING byte 3 is lightMode << 4
};

const PacketTraits& PacketTraitsOf(const ModelDescriptor& model);

} // namespace velqor
