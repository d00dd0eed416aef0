#pragma once

// The monitor of one kind of receiver: it opens the receivers' control and input interfaces,
// polls every input interface on a thread of its own, pairs it with its control interface by
// instance key, learns the mouse's model from its tag, binds the control interface to that
// model's page and hands every report to the page's decoder.

#include "link/receivers/PollThread.h"
#include "link/receivers/ReceiverSlot.h"
#include "model/ReceiverTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace velqor {

class DeviceLink;
class LinkHost;
class ReceiverPages;

// State that the three monitors share.
struct MonitorShared {
    // Set once, at shut-down; every poll thread ends at its next look.
    std::atomic<bool> monitorStop{false};
    // Guards the slot tables, and the 4K-handshake reads and closes.
    std::mutex monitorLock;
};

class ReceiverMonitor {
public:
    static constexpr int kSlotCount = 20;
    static constexpr int kPolledSlots = 11;
    static constexpr std::int64_t kPollPeriodMs = 10;
    static constexpr std::int64_t kInactivePauseMs = 100;
    static constexpr unsigned kWatchdogMs = 6000;
    static constexpr std::size_t kReportSize = 100;
    using Report = std::array<std::uint8_t, kReportSize>;

    ReceiverMonitor(const ReceiverKind& kind, ReceiverPages& pages, LinkHost& host,
                    MonitorShared& shared);
    // Stops the poll threads and lets go of every interface.
    ~ReceiverMonitor();
    ReceiverMonitor(const ReceiverMonitor&) = delete;
    ReceiverMonitor& operator=(const ReceiverMonitor&) = delete;

    LinkKind Link() const { return kind_.link; }

    // UI thread: stops the poll threads, reopens the receivers and polls them. A page whose
    // receiver is still there stays bound to it, its link up; the other bound pages are unbound.
    void Start();
    // Poll thread i: one non-blocking read of input slot i, pairing and identifying on the way.
    void Read(int slot);
    // Poll thread: the control slot's interface becomes model index m's receiver.
    void Bind(int modelIndex, const ReceiverSlot& slot);
    // Poll thread: a report of input slot i reaches its page.
    void Dispatch(int slot, std::span<const std::uint8_t, kReportSize> report);
    // UI thread: an interface with this path was removed.
    void OnRemoved(std::string path);
    // UI thread: stops the poll threads, unbinds the pages and closes everything.
    void Stop();

    // The path tokens of a removal or arrival of this kind of receiver.
    bool PathNamesKind(const std::string& path) const;

    int ControlCount() const;
    int OsdCount() const;
    // The model index input slot i identified, -1 for none.
    int OsdModel(int slot) const { return osdModel_[static_cast<std::size_t>(slot)]; }

private:
    struct Slots {
        std::array<ReceiverSlot, kSlotCount> controls{};
        std::array<ReceiverSlot, kSlotCount> osds{};
        int controlCount = 0;
        int osdCount = 0;
    };

    // Opens the matching interfaces of the receivers of this kind, in enumeration order.
    Slots OpenReceivers() const;
    std::int64_t PollStep(int slot);
    void StopPolling();
    // Takes the bound pages' links down and closes every interface the slots hold.
    void ReleaseAll();
    void UnbindPages(const std::vector<int>& modelIndexes, std::vector<hid::DeviceHandle>& toClose);
    hid::DeviceHandle& PageHandle(DeviceLink& link) const;
    void SetPageLinkState(DeviceLink& link, std::int32_t up) const;
    bool IsHandshake() const { return kind_.link == LINK_4K_HANDSHAKE; }

    const ReceiverKind& kind_;
    ReceiverPages& pages_;
    LinkHost& host_;
    MonitorShared& shared_;

    // Guarded by shared_.monitorLock.
    std::array<ReceiverSlot, kSlotCount> boundSlots_{};
    std::array<ReceiverSlot, kSlotCount> controlSlots_{};
    std::array<ReceiverSlot, kSlotCount> osdSlots_{};
    int controlCount_ = 0;
    int osdCount_ = 0;
    // Input slot i may be read (4K-handshake kind).
    std::array<bool, kSlotCount> handshakeSlotActive_{};

    // Each entry is used by its own poll thread, and by Start while no thread runs.
    std::array<std::int32_t, kSlotCount> osdIdentified_{};
    std::array<std::atomic<std::int32_t>, kSlotCount> osdModel_{};

    std::array<std::unique_ptr<PollThread>, kSlotCount> pollThreads_{};
};

} // namespace velqor
