#pragma once

// Runs the device requests of one model on its device thread: builds the packets from a copy
// of the current record taken under the model's lock, sends them, reports the progress of a
// whole apply, then saves "pro.data" and retakes the last-written copy.

#include "model/ModelTable.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace velqor {

class DeviceSession;
class LinkHost;
class PacketSender;

class RequestRunner {
public:
    // subscribeBle runs REQ_BLE_SUBSCRIBE.
    RequestRunner(const ModelDescriptor& model, DeviceSession& session, PacketSender& sender,
                  LinkHost& host, std::function<void()> subscribeBle);

    // A request while a link is up.
    void OnDeviceRequest(std::uint32_t id);
    // A request that arrived while no link was up: nothing is sent, but the profile is saved.
    void OnDroppedRequest();

    // Any thread: the running request stops after the packet in flight and finishes as one
    // that was not delivered; later requests are not run.
    void Stop() { stopping_ = true; }
    bool Stopping() const { return stopping_; }

private:
    void Apply();
    void SendRequestPackets(std::uint32_t id);

    const ModelDescriptor& model_;
    DeviceSession& session_;
    PacketSender& sender_;
    LinkHost& host_;
    std::function<void()> subscribeBle_;
    std::atomic<bool> stopping_{false};
};

} // namespace velqor
