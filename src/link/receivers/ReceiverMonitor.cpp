/*
 * Tracks the receivers of one kind, ties each to the page of its device model and passes their
 * input reports on as link states and events. Start opens the interfaces and gives the polled
 * event slots a thread, which runs PollStep, Read, Bind for an identifying report, and Dispatch.
 * The slot tables are shared with those threads under monitorLock, while calls into the pages are
 * made with the lock free. Removal and shutdown collect handles under the lock, then let
 * UnbindPages detach the pages and close the handles.
 */
#include "link/receivers/ReceiverMonitor.h"

#include "link/DeviceLink.h"
#include "link/LinkHost.h"
#include "link/events/DeviceEvent.h"
#include "link/receivers/InstanceKey.h"
#include "link/receivers/ReceiverPages.h"
#include "platform/win/Trace.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace velqor {

namespace {

constexpr std::uint8_t kEventReportId = 3;
constexpr std::uint8_t kIdentifyBit = 0x40;

bool SamePath(const std::string& a, const std::string& b) {
    // An empty path matches nothing, so cleared slots are never taken for a device.
    return !a.empty() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Upper(std::string text) {
    // toupper is defined only for unsigned char values and EOF, hence the lambda's parameter type.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string PidToken(std::uint16_t pid) {
    char token[16];
    // Four upper-case hex digits with leading zeros: 0x00A3 gives "PID_00A3".
    std::snprintf(token, sizeof token, "PID_%04X", pid);
    return token;
}

const void* TraceValue(const hid::DeviceHandle& handle) {
    return handle.Lock().get();
}

int ModelIndexOfTag(std::uint8_t tag) {
    const ModelDescriptor* model = ModelByTag(tag);
    // The result is the display index, which numbers the pages and boundSlots_, and not the model
    // number. An unknown tag gives -1.
    return model != nullptr ? model->displayIndex : -1;
}

// boundSlots_ has kSlotCount entries, which need not equal the number of pages, so loops over it
// test the index here before they use it for a page.
bool IsPageIndex(int modelIndex) {
    return modelIndex >= 0 && modelIndex < kModelCount;
}

EventCarrier CarrierOf(LinkKind link) {
    switch (link) {
    case LINK_4K:
        return EventCarrier::Receiver4k;
    case LINK_4K_HANDSHAKE:
        return EventCarrier::Handshake4k;
    default:
        return EventCarrier::Receiver;
    }
}

} // namespace

ReceiverMonitor::ReceiverMonitor(const ReceiverKind& kind, ReceiverPages& pages, LinkHost& host,
                                 MonitorShared& shared)
    : kind_(kind)
    , pages_(pages)
    , host_(host)
    , shared_(shared) {
    // -1 means no model yet; Dispatch drops the reports of such a slot.
    for (auto& model : osdModel_) {
        model = -1;
    }
}

ReceiverMonitor::~ReceiverMonitor() {
    // The poll threads call back into this object, so they must be joined before its members go
    // away.
    Stop();
}

bool ReceiverMonitor::PathNamesKind(const std::string& path) const {
    // This search is case-sensitive and expects upper-case tokens, unlike the comparison in
    // SamePath.
    return path.find("VID_1D57") != std::string::npos &&
           path.find(PidToken(kind_.ids.pid)) != std::string::npos;
}

void ReceiverMonitor::Start() {
    // Must come first: it ends the threads that read the tables and clears the identified marks
    // that the rebinding below sets again.
    StopPolling();
    Slots fresh = OpenReceivers();

    // A page whose receiver is still there keeps its binding, now on the new interfaces, and
    // its link stays up; the others are unbound.
    std::vector<hid::DeviceHandle> toClose;
    std::vector<int> unbound;
    std::vector<int> kept;
    {
        std::lock_guard lock(shared_.monitorLock);
        for (auto& model : osdModel_) {
            model = -1;
        }
        std::array<ReceiverSlot, kSlotCount> bound{};
        for (std::size_t m = 0; m < boundSlots_.size(); ++m) {
            if (boundSlots_[m].path.empty()) {
                continue;
            }
            // A receiver counts as still present when its control interface has the same path as
            // before, ignoring case.
            const auto control = std::ranges::find_if(
                fresh.controls.begin(), fresh.controls.begin() + fresh.controlCount,
                [&](const ReceiverSlot& slot) { return SamePath(slot.path, boundSlots_[m].path); });
            const bool stays = control != fresh.controls.begin() + fresh.controlCount;
            if (stays) {
                bound[m] = *control;
                for (int i = 0; i < fresh.osdCount; ++i) {
                    const ReceiverSlot& osd = fresh.osds[static_cast<std::size_t>(i)];
                    // The event interface of the same receiver is recognised by the shared
                    // instance key, as the paths of the two interfaces differ.
                    if (::strcasecmp(osd.instanceKey.c_str(), control->instanceKey.c_str()) == 0) {
                        control->osdHandle = osd.osdHandle;
                        bound[m].osdHandle = osd.osdHandle;
                        // The receiver's model is already known, so the slot is marked identified
                        // and Dispatch works from the first report without a new Bind.
                        osdIdentified_[static_cast<std::size_t>(i)] = 1;
                        osdModel_[static_cast<std::size_t>(i)] = static_cast<int>(m);
                        break;
                    }
                }
            }
            if (IsPageIndex(static_cast<int>(m))) {
                (stays ? kept : unbound).push_back(static_cast<int>(m));
            }
        }
        // The old handles are gathered before the tables are overwritten, but closed only after
        // the pages have let go of them.
        for (auto* table : {&boundSlots_, &controlSlots_, &osdSlots_}) {
            for (ReceiverSlot& slot : *table) {
                toClose.push_back(std::move(slot.controlHandle));
                toClose.push_back(std::move(slot.osdHandle));
            }
        }
        boundSlots_ = std::move(bound);
        controlSlots_ = std::move(fresh.controls);
        osdSlots_ = std::move(fresh.osds);
        controlCount_ = fresh.controlCount;
        osdCount_ = fresh.osdCount;
        handshakeSlotActive_.fill(false);
        for (int i = 0; i < osdCount_; ++i) {
            handshakeSlotActive_[static_cast<std::size_t>(i)] = IsHandshake();
        }
    }
    // Kept pages switch to the new handle before UnbindPages closes the old ones.
    for (const int modelIndex : kept) {
        if (DeviceLink* link = pages_.PageLink(modelIndex)) {
            std::lock_guard lock(shared_.monitorLock);
            PageHandle(*link) = boundSlots_[static_cast<std::size_t>(modelIndex)].controlHandle;
        }
    }
    UnbindPages(unbound, toClose);

    // Polling starts last, when tables and pages agree. Event slots from kPolledSlots on stay open
    // but get no thread.
    for (int i = 0; i < std::min(osdCount_, kPolledSlots); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        hid::hid_set_nonblocking(osdSlots_[slot].osdHandle, 1);
        pollThreads_[slot] =
            std::make_unique<PollThread>(kPollPeriodMs, [this, i] { return PollStep(i); });
    }
}

// Fills a separate set of slots and leaves the monitor's tables untouched, so it needs no lock.
// Control and event interfaces land in separate lists, each entry with just one of its two
// handles; the instance key pairs them later.
ReceiverMonitor::Slots ReceiverMonitor::OpenReceivers() const {
    Slots opened;
    hid::hid_device_info* devices = hid::hid_enumerate(kind_.ids.vid, kind_.ids.pid);
    for (const hid::hid_device_info* d = devices; d != nullptr; d = d->next) {
        const bool control = kind_.control.Matches(d->usage_page, d->usage, d->release_number);
        const bool input = kind_.input.Matches(d->usage_page, d->usage, d->release_number);
        if (control && opened.controlCount < kSlotCount) {
            // An interface that cannot be opened takes no slot, so the used entries stay
            // contiguous from 0 to the count.
            if (hid::DeviceHandle handle = hid::hid_open_path(d->path)) {
                win::Trace("handle = %p\n", TraceValue(handle));
                opened.controls[static_cast<std::size_t>(opened.controlCount)] = {
                    std::move(handle), {}, d->path, opened.controlCount, GetInstanceKey(d->path)};
                ++opened.controlCount;
            }
        }
        if (input && opened.osdCount < kSlotCount) {
            if (hid::DeviceHandle handle = hid::hid_open_path(d->path)) {
                win::Trace("OSD handle = %p\n", TraceValue(handle));
                opened.osds[static_cast<std::size_t>(opened.osdCount)] = {
                    {}, std::move(handle), d->path, opened.osdCount, GetInstanceKey(d->path)};
                ++opened.osdCount;
            }
        }
    }
    hid::hid_free_enumeration(devices);
    return opened;
}

std::int64_t ReceiverMonitor::PollStep(int slot) {
    if (shared_.monitorStop) {
        // A negative wait ends the thread for good; only another Start creates a new one.
        return -1;
    }
    if (IsHandshake()) {
        bool active = false;
        {
            std::lock_guard lock(shared_.monitorLock);
            active = handshakeSlotActive_[static_cast<std::size_t>(slot)];
        }
        if (!active) {
            // An inactive handshake slot is not read, but its thread lives on and looks again
            // after the longer pause.
            return kInactivePauseMs + kPollPeriodMs;
        }
    }
    Read(slot);
    return kPollPeriodMs;
}

void ReceiverMonitor::Read(int slot) {
    const auto i = static_cast<std::size_t>(slot);
    Report report{};
    hid::DeviceHandle input;
    {
        std::lock_guard lock(shared_.monitorLock);
        // Checked again because OnRemoved may have cleared the slot since PollStep looked.
        if (IsHandshake() && !handshakeSlotActive_[i]) {
            return;
        }
        input = osdSlots_[i].osdHandle;
    }
    // The read waits for the next report: an idle receiver costs no wake-ups. Our reference keeps
    // the device open if the slot is cleared meanwhile; a removed device ends the wait with an
    // error, and stopping the poll interrupts it.
    const int read = hid::hid_read_timeout(input, report.data(), report.size(), -1);
    if (read <= 0) {
        return;
    }

    std::optional<ReceiverSlot> toBind;
    int modelIndex = -1;
    {
        std::lock_guard lock(shared_.monitorLock);
        const std::string& key = osdSlots_[i].instanceKey;
        for (int j = 0; j < controlCount_; ++j) {
            ReceiverSlot& control = controlSlots_[static_cast<std::size_t>(j)];
            if (::strcasecmp(control.instanceKey.c_str(), key.c_str()) != 0) {
                continue;
            }
            control.osdHandle = input;
            // The first report with bit 0x40 in byte 2 names the model by the tag in byte 1. The
            // mark in osdIdentified_ keeps later ones from binding again.
            if ((report[2] & kIdentifyBit) != 0 && osdIdentified_[i] == 0) {
                modelIndex = ModelIndexOfTag(report[1]);
                osdIdentified_[i] = 1;
                // A copy, because Bind runs after the lock is released and takes it itself.
                toBind = control;
            }
            break;
        }
    }
    if (toBind) {
        Bind(modelIndex, *toBind);
        // Set before Dispatch, so the identifying report itself can already bring the link up. For
        // an unknown tag this is -1, which Bind and Dispatch both ignore.
        osdModel_[i] = modelIndex;
    }
    Dispatch(slot, report);
}

void ReceiverMonitor::Bind(int modelIndex, const ReceiverSlot& slot) {
    if (!IsPageIndex(modelIndex)) {
        return;
    }
    {
        // The binding is stored under the lock; the page is told afterwards, outside it.
        std::lock_guard lock(shared_.monitorLock);
        boundSlots_[static_cast<std::size_t>(modelIndex)] = slot;
    }
    if (DeviceLink* link = pages_.PageLink(modelIndex)) {
        PageHandle(*link) = slot.controlHandle;
    }
    if (slot.osdHandle) {
        hid::hid_set_nonblocking(slot.osdHandle, 1);
    }
    pages_.ShowDeviceContainer(modelIndex);
}

// Turns one report into page activity. It needs a slot with a known model, report id 3 and a page
// that has a link; otherwise the report is dropped.
void ReceiverMonitor::Dispatch(int slot, std::span<const std::uint8_t, kReportSize> report) {
    if (kind_.link == LINK_4K) {
        win::Trace("InputReportBuffer OSD:%x, %x, %x, %x, %x \n", report[0], report[1], report[2],
                   report[3], report[4]);
    }
    const int modelIndex = osdModel_[static_cast<std::size_t>(slot)];
    if (!IsPageIndex(modelIndex) || report[0] != kEventReportId) {
        return;
    }
    DeviceLink* link = pages_.PageLink(modelIndex);
    if (link == nullptr) {
        return;
    }
    const ModelDescriptor& model = link->Model();
    // A report with the model's own tag proves the device is alive: the watchdog starts over for
    // another kWatchdogMs and the link is posted as up.
    if (report[1] == model.tag) {
        const win::UINT_PTR watchdog = model.TimerId(kind_.watchdogTimerOffset);
        host_.KillTimer(watchdog);
        host_.SetTimer(watchdog, kWatchdogMs);
        link->PostLinkState(kind_.link, 1);
        pages_.ShowDeviceContainer(modelIndex);
    }
    // Events are decoded whether or not the tag matched. The handshake format also needs the
    // model's battery event type.
    const auto event = IsHandshake() ? EventFromHandshakeReport(report, model.batteryEventType)
                                     : EventFromReceiverReport(report);
    if (event) {
        link->OnDeviceEvent(CarrierOf(kind_.link), *event);
    }
}

// Handles the loss of a single interface. The path may belong to an event slot, a control slot or
// a bound page, so all three tables are searched.
void ReceiverMonitor::OnRemoved(std::string path) {
    if (path.empty() || !PathNamesKind(path)) {
        return;
    }
    win::Trace("DBT_DEVICEREMOVECOMPLETE.\n");
    win::Trace("%s\n", Upper(path).c_str());

    std::vector<hid::DeviceHandle> toClose;
    std::vector<int> unbound;
    {
        std::lock_guard lock(shared_.monitorLock);
        for (std::size_t i = 0; i < osdSlots_.size(); ++i) {
            if (SamePath(osdSlots_[i].path, path)) {
                handshakeSlotActive_[i] = false;
                const auto removed = osdSlots_[i].osdHandle.Lock();
                for (ReceiverSlot& control : controlSlots_) {
                    // Without the null test, an empty handle here would match every control slot
                    // that has no event interface.
                    if (removed != nullptr && control.osdHandle.Lock() == removed) {
                        control.osdHandle.reset(); // paired with the removed interface
                    }
                }
                toClose.push_back(std::move(osdSlots_[i].osdHandle));
                osdSlots_[i] = {};
            }
        }
        for (ReceiverSlot& control : controlSlots_) {
            if (SamePath(control.path, path)) {
                toClose.push_back(std::move(control.controlHandle));
                control.controlHandle.reset();
            }
        }
        for (std::size_t j = 0; j < boundSlots_.size(); ++j) {
            if (SamePath(boundSlots_[j].path, path)) {
                // Only losing the control interface unbinds the page, since a bound slot carries
                // the control path.
                toClose.push_back(std::move(boundSlots_[j].controlHandle));
                boundSlots_[j] = {};
                if (IsPageIndex(static_cast<int>(j))) {
                    unbound.push_back(static_cast<int>(j));
                }
            }
        }
    }
    UnbindPages(unbound, toClose);
}

void ReceiverMonitor::Stop() {
    StopPolling();
    ReleaseAll();
}

void ReceiverMonitor::StopPolling() {
    {
        std::lock_guard lock(shared_.monitorLock);
        for (std::size_t i = 0; i < pollThreads_.size(); ++i) {
            if (pollThreads_[i]) {
                // Read waits without a time limit, so the join below could hang on a silent
                // receiver if its read were not interrupted.
                hid::hid_interrupt_reads(osdSlots_[i].osdHandle);
            }
        }
    }
    for (std::size_t i = 0; i < pollThreads_.size(); ++i) {
        // Joined without monitorLock, because a running step may still need that lock to finish.
        pollThreads_[i].reset(); // joins: the entries below are ours again
        osdIdentified_[i] = 0;
    }
}

// Expects polling to have stopped, as Stop ensures. The bound pages are listed first, since
// clearing the tables erases the paths that identify them.
void ReceiverMonitor::ReleaseAll() {
    std::vector<hid::DeviceHandle> toClose;
    std::vector<int> bound;
    {
        std::lock_guard lock(shared_.monitorLock);
        for (std::size_t m = 0; m < boundSlots_.size(); ++m) {
            if (!boundSlots_[m].path.empty() && IsPageIndex(static_cast<int>(m))) {
                bound.push_back(static_cast<int>(m));
            }
        }
        for (auto* table : {&boundSlots_, &controlSlots_, &osdSlots_}) {
            for (ReceiverSlot& slot : *table) {
                toClose.push_back(std::move(slot.controlHandle));
                toClose.push_back(std::move(slot.osdHandle));
                slot = {};
            }
        }
        handshakeSlotActive_.fill(false);
        controlCount_ = 0;
        osdCount_ = 0;
    }
    for (auto& model : osdModel_) {
        model = -1;
    }
    UnbindPages(bound, toClose);
}

// Callers must not hold monitorLock here. A page without a link is skipped, but the handles are
// closed in any case.
void ReceiverMonitor::UnbindPages(const std::vector<int>& modelIndexes,
                                  std::vector<hid::DeviceHandle>& toClose) {
    // The page lets go of the handle before its link goes down; the handles close last.
    for (const int modelIndex : modelIndexes) {
        if (DeviceLink* link = pages_.PageLink(modelIndex)) {
            PageHandle(*link).reset();
            SetPageLinkState(*link, 0);
        }
    }
    for (hid::DeviceHandle& handle : toClose) {
        hid::hid_close(handle);
    }
}

// Returns a reference into the page's sender, so callers can replace or reset the handle in place.
// The cases must stay in step with SetPageLinkState, or a page would drop one link's handle and
// report another link down.
hid::DeviceHandle& ReceiverMonitor::PageHandle(DeviceLink& link) const {
    ReceiverHandles& handles = link.Sender().Receivers();
    switch (kind_.link) {
    case LINK_4K:
        return handles.control4k;
    case LINK_4K_HANDSHAKE:
        return handles.controlHandshake;
    default:
        return handles.receiverControl;
    }
}

void ReceiverMonitor::SetPageLinkState(DeviceLink& link, std::int32_t up) const {
    switch (kind_.link) {
    case LINK_4K:
        link.Set4kLinkState(up);
        break;
    case LINK_4K_HANDSHAKE:
        link.Set4kHandshakeLinkState(up);
        break;
    default:
        link.SetReceiverLinkState(up);
        break;
    }
}

int ReceiverMonitor::ControlCount() const {
    // The lock is needed because Start and ReleaseAll change the count together with the tables.
    std::lock_guard lock(shared_.monitorLock);
    return controlCount_;
}

int ReceiverMonitor::OsdCount() const {
    std::lock_guard lock(shared_.monitorLock);
    return osdCount_;
}

} // namespace velqor
