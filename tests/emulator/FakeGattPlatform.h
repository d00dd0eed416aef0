#pragma once

// An in-process GattPlatform with Bluetooth mice that have the service 0x1800 and the vendor
// service 0xFEE0 (0xFEE3 written, 0xFEE4 notified). It logs every write, sends notifications
// only after the client configuration was written, and injects faults. Thread-safe.

#include "platform/ble/GattPaths.h"
#include "platform/ble/GattPlatform.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqor::emulator {

struct FakeBleMouse {
    std::string address = "C0:FF:EE:00:02:72";
    std::string name = "KX-J";
    std::optional<ble::PnpId> pnpId = ble::PnpId{2, 0x045E, 0x0272, 0x0001};
    bool connected = true;
    bool longUuids = false;                // report 0xFEE3/0xFEE4 in the long form
    std::optional<std::string> hardwareId; // in place of "BTHLE\Dev_<address>"
};

struct FakeTransfer {
    enum class Kind { DescriptorWrite, CharacteristicWrite };
    Kind kind;
    std::string address;
    std::uint16_t handle;
    std::vector<std::uint8_t> bytes;
    std::thread::id thread = std::this_thread::get_id(); // that made the transfer
};

class FakeGattPlatform final : public ble::GattPlatform {
public:
    static constexpr std::uint16_t kVendorService = 0x0010;
    static constexpr std::uint16_t kWriteHandle = 0x0011;
    static constexpr std::uint16_t kNotifyHandle = 0x0012;
    static constexpr std::uint16_t kClientConfigurationHandle = 0x0013;

    void AddMouse(const FakeBleMouse& mouse);
    // The mouse leaves: it is no longer listed, its open interfaces fail, its registrations end.
    void RemoveMouse(const std::string& address);
    void SetAdapterPresent(bool present);
    void FailNextWrites(int count);
    // Each listing, open and descriptor write then waits this long, as the system's stack may.
    void SetCallLatency(std::int64_t ms) { m_latencyMs = ms; }

    // The mouse notifies 0xFEE4; returns how many callbacks received the value.
    int Notify(const std::string& address, const std::vector<std::uint8_t>& value);

    std::vector<FakeTransfer> Transfers() const;
    int Registrations() const;
    int OpenCount() const;

    std::optional<std::vector<ble::BluetoothDevice>> PresentDevices() override;
    std::optional<std::vector<std::string>> GattServiceInterfacePaths() override;
    std::unique_ptr<ble::GattServiceInterface> Open(const std::string& path) override;
    bool UnregisterValueChanged(ble::GattEventHandle handle) override;

private:
    class Interface;
    struct Mouse {
        FakeBleMouse config;
        bool subscribed = false;
    };
    struct Registration {
        std::uint64_t id;
        std::string address;
        ble::GattValueCallback callback;
    };

    Mouse* Find(const std::string& address);
    void WaitLatency() const;

    // Held while callbacks run, so that none runs once its registration is undone.
    std::mutex m_callbackMutex;
    mutable std::mutex m_mutex;
    std::vector<Mouse> m_mice;
    std::vector<FakeTransfer> m_transfers;
    std::vector<Registration> m_registrations;
    std::uint64_t m_nextRegistration = 1;
    bool m_adapterPresent = true;
    int m_failWrites = 0;
    int m_opens = 0;
    std::atomic<std::int64_t> m_latencyMs{0};
};

} // namespace velqor::emulator
