#pragma once

#include "link/protocol/DevicePacket.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstdint>
#include <optional>

namespace velqor {

// Page state that some packets carry besides the profile.
struct PacketContext {
    std::uint8_t batteryStatusNibble = 0; // model 2: bits 4..7 of the last battery report
    bool bleLinkUp = false;               // model 11: the work mode is not sent over Bluetooth
};

// Each builder reads a record of the model's layout and returns its packet; the caller sends it.
DevicePacket BuildDpiPacket(const ModelDescriptor& model, const ProfileRecord& record,
                            const PacketContext& context = {});
DevicePacket BuildLightingPacket(const ModelDescriptor& model, const ProfileRecord& record,
                                 const PacketContext& context = {});
DevicePacket BuildPollingRatePacket(const ModelDescriptor& model, const ProfileRecord& record);
DevicePacket BuildOptionPairPacket(const ModelDescriptor& model, const ProfileRecord& record);
DevicePacket BuildKeyMapPacket(const ModelDescriptor& model, const ProfileRecord& record);
// Only the layouts with vibration (models 2 and 11) have one.
std::optional<DevicePacket> BuildVibrationStrengthPacket(const ProfileRecord& record);
DevicePacket BuildCountdownEndPacket();
DevicePacket BuildApplyMarkPacket();

} // namespace velqor
