#pragma once

// A hid backend of emulated interfaces for tests: interfaces with chosen paths come and go,
// answer writes and feature reports through handlers, queue input reports, and every transfer
// is logged.

#include "platform/hid/Backend.h"
#include "platform/win/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace velqor::emulator {

enum class TransferKind { Write, SendFeature, GetFeature, Read };

struct Transfer {
    std::int64_t timeMs; // on the program's clock
    TransferKind kind;
    std::string path;
    std::vector<std::uint8_t> bytes;
    int result;
};

// Handlers return what the hid call returns: bytes taken or given, or -1.
using OutputHandler = std::function<int(std::span<const std::uint8_t> data)>;
using FeatureReader = std::function<int(std::span<std::uint8_t> buffer)>;

struct EmulatedInterface {
    hid::DeviceInfo info;
    // By default writes and feature reports are taken whole and feature reads fail.
    OutputHandler onWrite;
    OutputHandler onSendFeature;
    FeatureReader onGetFeature;
    // Timed reads wait on the program's clock (a virtual one in tests), else in real time.
    bool timedReadsOnProgramClock = false;
    // Collections with the same non-empty node share one hidraw node: an input report queued on
    // any of them reaches each one whose descriptor (info.reports) takes its report id.
    std::string node{};
};

// Create it with std::make_shared: open devices keep their backend alive.
// A collection of an emulated USB device, with its Windows-form path; interfaces of one port
// share the instance key.
struct UsbCollectionFacts {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = 0;
    int collection = 1;
    std::string port = "1-1";
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t release = 0;
};
hid::DeviceInfo UsbCollection(const UsbCollectionFacts& facts);
// Every collection of one USB interface with its report descriptor, as the hidraw backend
// describes them (usages and report lengths from the descriptor).
struct UsbInterfaceFacts {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t release = 0;
    int interfaceNumber = 0;
    std::string port = "1-1";
    std::vector<std::uint8_t> reportDescriptor{};
};
std::vector<hid::DeviceInfo> UsbInterfaceCollections(const UsbInterfaceFacts& facts);

class FakeHidBackend : public hid::Backend, public std::enable_shared_from_this<FakeHidBackend> {
public:
    // Adds the interface and publishes its arrival.
    void Add(EmulatedInterface interface);
    // Publishes the removal; handles opened on it fail from now on, blocked reads included.
    void Remove(const std::string& path);
    // Queues an input report on a present interface.
    void QueueInput(const std::string& path, std::vector<std::uint8_t> report);
    // The same, readable from the program clock's time dueMs on; reports stay in order.
    void QueueInputAt(const std::string& path, std::vector<std::uint8_t> report,
                      std::int64_t dueMs);

    void SetInitResult(int result) { initResult_ = result; }
    // Opened handles whose device is still alive.
    int OpenDevices(const std::string& path) const;
    std::vector<Transfer> Transfers() const;

    int Init() override { return initResult_; }
    std::vector<hid::DeviceInfo> Enumerate(std::uint16_t vendorId,
                                           std::uint16_t productId) override;
    std::unique_ptr<hid::Device> Open(std::string_view path) override;

private:
    class FakeDevice;
    struct State;

    std::shared_ptr<State> FindLocked(std::string_view path) const;
    void Log(TransferKind kind, const std::string& path, std::span<const std::uint8_t> bytes,
             int result);

    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    win::ClockCondition inputOnClock_;
    std::vector<std::shared_ptr<State>> interfaces_;
    std::vector<Transfer> transfers_;
    std::map<std::string, int> openDevices_;
    int initResult_ = 0;
};

// Installs a backend for the lifetime of a test and puts the previous one back afterwards.
class ScopedBackend {
public:
    explicit ScopedBackend(std::shared_ptr<hid::Backend> backend)
        : previous_(hid::SetBackend(std::move(backend))) {}
    ~ScopedBackend() { hid::SetBackend(std::move(previous_)); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    std::shared_ptr<hid::Backend> previous_;
};

} // namespace velqor::emulator
