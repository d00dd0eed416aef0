#pragma once

// Device arrivals and removals, delivered to subscribers with the interface's Windows-form path.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqor::hid {

// The WM_DEVICECHANGE events that the notifications stand for; every one of them concerns a
// device interface (broadcast type DBT_DEVTYP_DEVICEINTERFACE) named by its path.
inline constexpr std::uint32_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr std::uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

// Called on the notifier's own thread with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE.
using DeviceChangeCallback = std::function<void(std::uint32_t event, const std::string& path)>;

class DeviceChangeHub;

// Keeps a callback subscribed while it lives. Once the subscription is reset or destroyed, the
// callback is not running and is never called again (unless it resets itself from inside).
class DeviceChangeSubscription {
public:
    DeviceChangeSubscription() = default;
    DeviceChangeSubscription(std::shared_ptr<DeviceChangeHub> hub, std::uint64_t id);
    DeviceChangeSubscription(DeviceChangeSubscription&& other) noexcept;
    DeviceChangeSubscription& operator=(DeviceChangeSubscription&& other) noexcept;
    ~DeviceChangeSubscription();

    void reset();
    explicit operator bool() const { return hub_ != nullptr; }

private:
    std::shared_ptr<DeviceChangeHub> hub_;
    std::uint64_t id_ = 0;
};

// The subscriber list of one notification source. Publish may run on any thread.
class DeviceChangeHub : public std::enable_shared_from_this<DeviceChangeHub> {
public:
    DeviceChangeSubscription Subscribe(DeviceChangeCallback callback);
    void Publish(std::uint32_t event, const std::string& path);

private:
    friend class DeviceChangeSubscription;
    void Unsubscribe(std::uint64_t id);

    struct Subscriber {
        std::uint64_t id;
        std::shared_ptr<DeviceChangeCallback> callback;
    };
    std::mutex listMutex_;
    std::vector<Subscriber> subscribers_;
    std::uint64_t nextId_ = 1;
    // Held while callbacks run, so that an unsubscribe waits for a running callback.
    std::recursive_mutex dispatchMutex_;
};

} // namespace velqor::hid
