/*
 * Emulates hid interfaces in memory, with tests on one side adding, removing and feeding them and
 * opened devices on the other reading and writing. Add puts a State in the list, and Open hands
 * the same State to a FakeDevice, so a removal or a queued report reaches handles that are already
 * open. One mutex guards the list, the queues, the log and the open counts. Handlers, device
 * change messages and Log calls run with it released, since they may take it again.
 */
#include "emulator/FakeHidBackend.h"

#include "emulator/EmulatorTrace.h"
#include "platform/hid/DevicePath.h"
#include "platform/hid/InterfaceDescription.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace velqor::emulator {

// Shared by the backend's list and the devices opened on it, so it outlives its removal from the
// list. All handles on one interface draw from the same queue: a report read by one is gone for
// the others.
struct FakeHidBackend::State {
    EmulatedInterface interface;
    bool present = true;
    struct Input {
        std::int64_t dueMs;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Input> input;

    // Just the front is tested, which keeps reports in order. With reports due at 50 and then 20,
    // nothing is readable at 30 and both are at 50.
    bool InputDue() const { return !input.empty() && input.front().dueMs <= win::GetClock().Now(); }
};

class FakeHidBackend::FakeDevice final : public hid::Device {
public:
    FakeDevice(std::shared_ptr<FakeHidBackend> backend, std::shared_ptr<State> state)
        : backend_(std::move(backend))
        , state_(std::move(state)) {}

    ~FakeDevice() override {
        std::lock_guard lock(backend_->mutex_);
        // The path comes from the State, the same key that Open counted under, and is still there
        // after the interface was removed.
        --backend_->openDevices_[state_->interface.info.path];
    }

    int Read(std::span<unsigned char> buffer, int timeoutMs) override {
        std::unique_lock lock(backend_->mutex_);
        // The clock is not asked inside the wait; a report queued for later reads as none.
        const auto ready = [&] {
            return !state_->present || !state_->input.empty() || interrupted_;
        };
        // With a timeout of 0 the read never waits; a negative one waits until a report, a removal
        // or an interruption.
        if (timeoutMs != 0 && !ready()) {
            if (state_->interface.timedReadsOnProgramClock) {
                backend_->inputOnClock_.WaitFor(lock, timeoutMs < 0 ? -1 : timeoutMs, ready);
            } else if (timeoutMs < 0) {
                backend_->inputArrived_.wait(lock, ready);
            } else {
                backend_->inputArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
            }
        }
        // Removal is tested before the queue, so reports still waiting in a removed interface are
        // not delivered.
        if (!state_->present) {
            return -1;
        }
        // Reached on timeout, on interruption, or when the front report is due later. In the last
        // case the read returns at once instead of using up its timeout.
        if (!state_->InputDue()) {
            return 0;
        }
        const std::vector<std::uint8_t> report = std::move(state_->input.front().bytes);
        state_->input.pop_front();
        // A report longer than the buffer is cut and its rest dropped: 20 bytes read into 8 return
        // 8, and the next read starts at the next report.
        const std::size_t n = std::min(report.size(), buffer.size());
        std::memcpy(buffer.data(), report.data(), n);
        // Log locks the same mutex, which is not recursive.
        lock.unlock();
        backend_->Log(TransferKind::Read, Path(), {report.data(), n}, static_cast<int>(n));
        return static_cast<int>(n);
    }

    void InterruptReads() override {
        {
            // Set under the lock so that a reader between testing the condition and going to sleep
            // cannot miss it. The flag is not cleared again: later reads on this handle do not
            // wait, but still return a report that is due.
            std::lock_guard lock(backend_->mutex_);
            interrupted_ = true;
        }
        backend_->inputArrived_.notify_all();
        backend_->inputOnClock_.NotifyAll();
    }

    int Write(std::span<const unsigned char> data) override {
        return Output(TransferKind::Write, &EmulatedInterface::onWrite, data);
    }

    int SendFeatureReport(std::span<const unsigned char> data) override {
        return Output(TransferKind::SendFeature, &EmulatedInterface::onSendFeature, data);
    }

    int GetFeatureReport(std::span<unsigned char> buffer) override {
        // The handler is copied under the lock and run without it, so it may call the backend. It
        // stays empty for a removed interface, which then fails like one that has no reader.
        FeatureReader handler;
        {
            std::lock_guard lock(backend_->mutex_);
            if (state_->present) {
                handler = state_->interface.onGetFeature;
            }
        }
        const int result = handler ? handler(buffer) : -1;
        // The log takes no more than the buffer holds: a handler that returns 64 for an 8-byte
        // buffer is logged with 8 bytes and the result 64.
        const std::size_t logged = result > 0 ? std::min<std::size_t>(result, buffer.size()) : 0;
        backend_->Log(TransferKind::GetFeature, Path(), {buffer.data(), logged}, result);
        return result;
    }

    const hid::ReportLengths& Collection() const override { return state_->interface.info.reports; }

private:
    const std::string& Path() const { return state_->interface.info.path; }

    // Shared path of writes and feature reports; the member pointer picks the handler. A removed
    // interface gives -1, and one without a handler takes all the data.
    int Output(TransferKind kind, OutputHandler EmulatedInterface::*member,
               std::span<const unsigned char> data) {
        bool present = false;
        OutputHandler handler;
        {
            std::lock_guard lock(backend_->mutex_);
            present = state_->present;
            handler = state_->interface.*member;
        }
        // Handlers run unlocked so that they may queue replies.
        const int result =
            !present ? -1 : (handler ? handler(data) : static_cast<int>(data.size()));
        // Failed transfers are logged too, with their result, while the trace below shows just the
        // accepted ones.
        backend_->Log(kind, Path(), data, result);
        if (result >= 0) {
            const hid::DeviceInfo& info = state_->interface.info;
            char what[48];
            std::snprintf(what, sizeof what, "%04x:%04x took %s", info.vendor_id, info.product_id,
                          kind == TransferKind::Write ? "a write" : "a feature report");
            TraceBytes(what, data);
        }
        return result;
    }

    std::shared_ptr<FakeHidBackend> backend_;
    std::shared_ptr<State> state_;
    bool interrupted_ = false; // guarded by the backend's mutex
};

hid::DeviceInfo UsbCollection(const UsbCollectionFacts& facts) {
    hid::DevicePath path;
    path.bus = hid::DeviceBus::Usb;
    path.vendorId = facts.vendorId;
    path.productId = facts.productId;
    path.interfaceNumber = facts.interfaceNumber;
    path.collection = facts.collection;
    // The key depends on the port alone, so collections built with the same port belong to one
    // device.
    path.instanceKey = hid::InstanceKeyFor(facts.port);
    hid::DeviceInfo info;
    info.path = hid::FormatDevicePath(path);
    info.vendor_id = facts.vendorId;
    info.product_id = facts.productId;
    info.release_number = facts.release;
    info.usage_page = facts.usagePage;
    info.usage = facts.usage;
    info.interface_number = facts.interfaceNumber;
    return info;
}

std::vector<hid::DeviceInfo> UsbInterfaceCollections(const UsbInterfaceFacts& facts) {
    return hid::DescribeInterface({.bus = hid::kBusUsb,
                                   .vendorId = facts.vendorId,
                                   .productId = facts.productId,
                                   .release = facts.release,
                                   .interfaceNumber = facts.interfaceNumber,
                                   .deviceName = facts.port,
                                   .reportDescriptor = facts.reportDescriptor});
}

void FakeHidBackend::Add(EmulatedInterface interface) {
    // Copied before the interface is moved into its State, because the message below still needs
    // it.
    const std::string path = interface.info.path;
    {
        std::lock_guard lock(mutex_);
        auto state = std::make_shared<State>();
        state->interface = std::move(interface);
        interfaces_.push_back(std::move(state));
    }
    // Published after the lock is released, so that code reacting to the arrival can list or open
    // the interface.
    PublishDeviceChange(hid::DBT_DEVICEARRIVAL, path);
}

void FakeHidBackend::Remove(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        const auto state = FindLocked(path);
        // An unknown or already removed path is ignored and no removal is published.
        if (!state) {
            return;
        }
        // Open devices keep this State, so the flag is how they learn of the removal; the wake-up
        // below then ends their blocked reads with -1.
        state->present = false;
        std::erase(interfaces_, state);
    }
    inputArrived_.notify_all();
    inputOnClock_.NotifyAll();
    PublishDeviceChange(hid::DBT_DEVICEREMOVECOMPLETE, path);
}

void FakeHidBackend::QueueInput(const std::string& path, std::vector<std::uint8_t> report) {
    QueueInputAt(path, std::move(report), win::GetClock().Now());
}

void FakeHidBackend::QueueInputAt(const std::string& path, std::vector<std::uint8_t> report,
                                  std::int64_t dueMs) {
    {
        std::lock_guard lock(mutex_);
        const auto state = FindLocked(path);
        // Without a node the report goes to this interface unchecked; for an unknown path it is
        // dropped.
        if (state && state->interface.node.empty()) {
            state->input.push_back({dueMs, std::move(report)});
        } else if (state) {
            // Each taker gets its own copy. The interface named by the path is tested like the
            // others, so it gets nothing if its descriptor does not take the report.
            for (const auto& other : interfaces_) {
                if (other->interface.node == state->interface.node &&
                    other->interface.info.reports.TakesInput(report)) {
                    other->input.push_back({dueMs, report});
                }
            }
        }
    }
    // Readers may wait on either condition, depending on timedReadsOnProgramClock, so both are
    // woken; those with nothing to read go back to waiting.
    inputArrived_.notify_all();
    inputOnClock_.NotifyAll();
}

int FakeHidBackend::OpenDevices(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Looked up by the exact path, unlike Open and Remove, which ignore case.
    const auto it = openDevices_.find(path);
    return it == openDevices_.end() ? 0 : it->second;
}

std::vector<Transfer> FakeHidBackend::Transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}

std::vector<hid::DeviceInfo> FakeHidBackend::Enumerate(std::uint16_t vendorId,
                                                       std::uint16_t productId) {
    std::lock_guard lock(mutex_);
    std::vector<hid::DeviceInfo> result;
    for (const auto& state : interfaces_) {
        const hid::DeviceInfo& info = state->interface.info;
        // Zero matches any id, so Enumerate(0, 0) lists every present interface in the order of
        // adding.
        if ((vendorId == 0 || info.vendor_id == vendorId) &&
            (productId == 0 || info.product_id == productId)) {
            result.push_back(info);
        }
    }
    return result;
}

std::unique_ptr<hid::Device> FakeHidBackend::Open(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto state = FindLocked(path);
    if (!state) {
        return nullptr;
    }
    // Counted under the stored path, not the caller's spelling, so that the device's destructor
    // lowers the same entry.
    ++openDevices_[state->interface.info.path];
    return std::make_unique<FakeDevice>(shared_from_this(), std::move(state));
}

// The caller holds mutex_. Case is ignored as in Windows paths, and the first match wins.
std::shared_ptr<FakeHidBackend::State> FakeHidBackend::FindLocked(std::string_view path) const {
    // A string_view need not end in a zero byte, which strcasecmp relies on.
    const std::string wanted(path);
    for (const auto& state : interfaces_) {
        if (::strcasecmp(state->interface.info.path.c_str(), wanted.c_str()) == 0) {
            return state;
        }
    }
    return nullptr;
}

// Must be called without mutex_, which it takes itself.
void FakeHidBackend::Log(TransferKind kind, const std::string& path,
                         std::span<const std::uint8_t> bytes, int result) {
    const std::int64_t now = win::GetClock().Now();
    std::lock_guard lock(mutex_);
    transfers_.push_back({now, kind, path, {bytes.begin(), bytes.end()}, result});
}

} // namespace velqor::emulator
