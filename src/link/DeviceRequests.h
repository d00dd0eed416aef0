#pragma once

// Runs the device requests of one model on its device thread: builds the packets from a copy
// of the current record taken under the model's lock, sends them, reports the progress of a
// whole apply, then saves "pro.data" and retakes the last-written copy.

#include "model/ModelTable.h"

#include <cstdint>

namespace velqor {

class DeviceSession;
class LinkHost;
class PacketSender;

class RequestRunner {
public:
    RequestRunner(const ModelDescriptor& model, DeviceSession& session, PacketSender& sender,
                  LinkHost& host);

    // A request while a link is up.
    void OnDeviceRequest(std::uint32_t id);
    // A request that arrived while no link was up: nothing is sent, but the profile is saved.
    void OnDroppedRequest();

private:
    void Apply();
    void SendRequestPackets(std::uint32_t id);

    const ModelDescriptor& model_;
    DeviceSession& session_;
    PacketSender& sender_;
    LinkHost& host_;
};

} // namespace velqor
