/*
 * Turns device notifications and timer ticks into starts and stops of three receiver monitors that
 * share one stop flag and one lock. An arrival only re-arms a timer, and monitors start when it
 * fires, so a burst of arrivals ends in one restart. A removal is handed to all three monitors at
 * once, without a timer. Once Shutdown has set the stop flag, a late timer starts nothing.
 */
#include "link/receivers/ReceiverMonitors.h"

#include "link/LinkHost.h"
#include "model/WindowMessages.h"
#include "platform/hid/DeviceChanges.h"
#include "platform/win/Trace.h"

namespace velqor {

namespace {

const ReceiverKind& KindOf(LinkKind link) {
    for (const ReceiverKind& kind : kReceiverKinds) {
        if (kind.link == link) {
            return kind;
        }
    }
    // A link missing from the table falls back to the first entry, because the returned reference
    // must bind to something.
    return kReceiverKinds[0];
}

} // namespace

// shared_ is declared ahead of the monitors, so it exists before they take their reference and
// outlives them.
ReceiverMonitors::ReceiverMonitors(ReceiverPages& pages, LinkHost& host)
    : host_(host)
    , receiver_(KindOf(LINK_RECEIVER), pages, host, shared_)
    , fourK_(KindOf(LINK_4K), pages, host, shared_)
    , handshake_(KindOf(LINK_4K_HANDSHAKE), pages, host, shared_) {}

ReceiverMonitors::~ReceiverMonitors() {
    Shutdown();
}

void ReceiverMonitors::StartAll() {
    StartReceiverMonitor();
    Start4kMonitor();
    Start4kHandshakeMonitor();
}

void ReceiverMonitors::OnDeviceChange(std::uint32_t event, std::string_view path) {
    const std::string name(path);
    if (event == hid::DBT_DEVICEARRIVAL) {
        win::Trace("DBT_DEVICEARRIVAL.\n");
        win::Trace("%s\r\n", name.c_str());
        if (name.empty()) {
            return;
        }
        if (receiver_.PathNamesKind(name)) {
            host_.KillTimer(TIMER_RECEIVER_ARRIVAL);
            host_.SetTimer(TIMER_RECEIVER_ARRIVAL, kArrivalWaitMs);
        }
        // The handshake kind has no timer of its own: TIMER_4K_ARRIVAL starts both 4K monitors.
        if (fourK_.PathNamesKind(name)) {
            host_.KillTimer(TIMER_4K_ARRIVAL);
            host_.SetTimer(TIMER_4K_ARRIVAL, kArrivalWaitMs);
        }
    } else if (event == hid::DBT_DEVICEREMOVECOMPLETE) {
        OnReceiverRemoved(name);
        On4kReceiverRemoved(name);
        On4kHandshakeReceiverRemoved(name);
    }
}

bool ReceiverMonitors::OnTimer(std::uintptr_t id) {
    if (id == TIMER_RECEIVER_ARRIVAL) {
        host_.KillTimer(TIMER_RECEIVER_ARRIVAL);
        if (!shared_.monitorStop) {
            StartReceiverMonitor();
        }
        return true;
    }
    if (id == TIMER_4K_ARRIVAL) {
        host_.KillTimer(TIMER_4K_ARRIVAL);
        if (!shared_.monitorStop) {
            Start4kMonitor();
            Start4kHandshakeMonitor();
        }
        return true;
    }
    return false;
}

void ReceiverMonitors::Shutdown() {
    // Set before the first Stop, so the threads of all three monitors can already end while it
    // runs.
    shared_.monitorStop = true;
    receiver_.Stop();
    fourK_.Stop();
    handshake_.Stop();
}

ReceiverMonitor& ReceiverMonitors::Monitor(LinkKind link) {
    switch (link) {
    case LINK_4K:
        return fourK_;
    case LINK_4K_HANDSHAKE:
        return handshake_;
    default:
        return receiver_;
    }
}

} // namespace velqor
