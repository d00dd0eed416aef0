// Feeds arbitrary reports to the event decoders of every carrier and model, and checks that
// whatever they store stays within the ranges the pages index with.

#include "link/events/DeviceEvent.h"
#include "link/events/EventEffects.h"
#include "link/events/OledFields.h"
#include "model/ModelTable.h"
#include "model/ProfileDefaults.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

using namespace velqor;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::optional<DeviceEvent> Extract(EventCarrier carrier, const ModelDescriptor& model,
                                   std::span<const std::uint8_t> bytes) {
    switch (carrier) {
    case EventCarrier::Cable: {
        std::uint32_t code = 0;
        for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) {
            code = (code << 8) | bytes[i];
        }
        return EventFromDriverCode(code);
    }
    case EventCarrier::Receiver:
    case EventCarrier::Receiver4k:
        return EventFromReceiverReport(bytes);
    case EventCarrier::Handshake4k:
        return EventFromHandshakeReport(bytes, model.batteryEventType);
    case EventCarrier::Ble:
        return EventFromGattNotification(bytes);
    }
    return std::nullopt;
}

std::int32_t VibrationMode(const ProfileRecord& record) {
    std::int32_t mode = 0;
    WithOledProfile(record, [&](const auto& p) { mode = p.vibrationMode; });
    return mode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const ModelDescriptor& model = kModelTable[data[0] % kModelCount];
    const auto carrier = static_cast<EventCarrier>(data[1] % 5);
    const std::uint8_t flags = data[2];
    std::span<const std::uint8_t> bytes(data + 3, size - 3);

    ProfileRecord record(model);
    ResetProfile(record, model);
    LinkState links;
    links.wiredLinkState = (flags & 1) != 0 ? kWiredUp : kWiredDown;
    links.receiverLinkUp = (flags >> 1) & 1;
    links.link4kUp = (flags >> 2) & 1;
    BatteryState battery;
    battery.batteryLevel = flags >> 3;
    ApplyFlags apply{false, (flags & 0x80) != 0};

    // Several events in a row, each from the next bytes, so that sequences are reached too.
    while (!bytes.empty()) {
        const std::size_t take = std::min<std::size_t>(bytes.size(), 5);
        std::array<std::uint8_t, 5> chunk{};
        std::copy_n(bytes.begin(), take, chunk.begin());
        if ((flags & 0x40) != 0) {
            chunk[0] = 3; // the receivers' report id, so that whole reports are decoded
        }
        const auto event = Extract(carrier, model, std::span(chunk).first(take));
        bytes = bytes.subspan(take);
        if (!event) {
            continue;
        }
        // Aim the tag at the model now and then, so that the decoders run.
        DeviceEvent aimed = *event;
        if ((aimed.value & 1) != 0) {
            aimed.tag = model.tag;
        }
        const EventOutcome out =
            ApplyDeviceEvent(model, carrier, aimed, record, links, battery, apply);
        Check(record.CurrentDpiLevel() >= 0 && record.CurrentDpiLevel() < 8);
        Check(record.RateIndex() >= 0 && record.RateIndex() <= 6);
        Check(record.LightMode() >= 0 && record.LightMode() <= 255);
        Check(VibrationMode(record) >= 0 && VibrationMode(record) <= 3);
        Check(battery.batteryLevel >= 0 && battery.batteryLevel <= 100);
        Check(!out.setReceiverLink || carrier == EventCarrier::Receiver);
        if (out.dpiLevelSelected) {
            Check(*out.dpiLevelSelected >= 0 && *out.dpiLevelSelected < 8);
        }
    }
    return 0;
}
