#pragma once

// The main window's three receiver monitors (2.4 GHz, 4K, 4K with handshake) and their part of
// the device notifications. The main window owns one, starts it at the end of its
// initialisation, hands it WM_DEVICECHANGE arrivals and removals and its two arrival timers,
// and shuts it down before the pages stop.

#include "link/receivers/ReceiverMonitor.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velqor {

class ReceiverMonitors {
public:
    static constexpr unsigned kArrivalWaitMs = 1000;

    ReceiverMonitors(ReceiverPages& pages, LinkHost& host);
    ~ReceiverMonitors();
    ReceiverMonitors(const ReceiverMonitors&) = delete;
    ReceiverMonitors& operator=(const ReceiverMonitors&) = delete;

    // UI thread.
    void StartReceiverMonitor() { receiver_.Start(); }
    void Start4kMonitor() { fourK_.Start(); }
    void Start4kHandshakeMonitor() { handshake_.Start(); }
    void StartAll();

    // Poll threads.
    void ReadReceiverReport(int slot) { receiver_.Read(slot); }
    void Read4kReport(int slot) { fourK_.Read(slot); }
    void Read4kHandshakeReport(int slot) { handshake_.Read(slot); }
    void BindReceiver(int m, const ReceiverSlot& slot) { receiver_.Bind(m, slot); }
    void Bind4kReceiver(int m, const ReceiverSlot& slot) { fourK_.Bind(m, slot); }
    void Bind4kHandshakeReceiver(int m, const ReceiverSlot& slot) { handshake_.Bind(m, slot); }
    void DispatchReceiverReport(int slot, std::span<const std::uint8_t, 100> report) {
        receiver_.Dispatch(slot, report);
    }
    void Dispatch4kReport(int slot, std::span<const std::uint8_t, 100> report) {
        fourK_.Dispatch(slot, report);
    }
    void Dispatch4kHandshakeReport(int slot, std::span<const std::uint8_t, 100> report) {
        handshake_.Dispatch(slot, report);
    }

    // UI thread, from WM_DEVICECHANGE removals.
    void OnReceiverRemoved(std::string path) { receiver_.OnRemoved(std::move(path)); }
    void On4kReceiverRemoved(std::string path) { fourK_.OnRemoved(std::move(path)); }
    void On4kHandshakeReceiverRemoved(std::string path) { handshake_.OnRemoved(std::move(path)); }

    // UI thread: the receiver part of WM_DEVICECHANGE (the pages have seen it first). Arrivals
    // re-arm TIMER_RECEIVER_ARRIVAL or TIMER_4K_ARRIVAL; removals go to the three monitors.
    void OnDeviceChange(std::uint32_t event, std::string_view path);
    // UI thread: the main window's timers; false for a timer that is not an arrival timer.
    bool OnTimer(std::uintptr_t id);

    // UI thread: sets monitorStop, ends every poll thread and lets go of every receiver.
    void Shutdown();

    ReceiverMonitor& Monitor(LinkKind link);
    MonitorShared& Shared() { return shared_; }

private:
    LinkHost& host_;
    MonitorShared shared_;
    ReceiverMonitor receiver_;
    ReceiverMonitor fourK_;
    ReceiverMonitor handshake_;
};

} // namespace velqor
