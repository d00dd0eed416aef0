#pragma once

// A device page's path to its mouse over Bluetooth LE: packets are written to the characteristic
// 0xFEE3, events arrive as notifications of 0xFEE4. No GATT handle stays open between calls;
// only the notification registration lives on until the page undoes it.

#include "GattPlatform.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace velqor::ble {

inline constexpr std::uint16_t kWriteCharacteristicUuid = 0xFEE3;
inline constexpr std::uint16_t kNotifyCharacteristicUuid = 0xFEE4;

struct BleDeviceEntry {
    std::int32_t iValid = 0;
    std::string szAddress; // at most 259 characters
};

class CBleGattLink {
public:
    static constexpr int kMaxBleDevices = 1000;
    static constexpr std::int32_t kMaxWriteLength = 996;

    // Uses the program's platform (DefaultGattPlatform) at each call.
    CBleGattLink();
    explicit CBleGattLink(GattPlatform& platform);
    CBleGattLink(const CBleGattLink&) = delete;
    CBleGattLink& operator=(const CBleGattLink&) = delete;

    // Lists the connected Bluetooth devices into the table. Any thread; it waits on the stack.
    void ScanBleDevices();
    // Scans, then registers the callback for 0xFEE4 of every chosen interface after writing its
    // client configuration. A registration made after the tokens changed is undone at once.
    // Always 0. Any thread but the UI thread: it waits on the stack.
    std::int32_t SubscribeNotifications(const GattValueCallback& callback);
    // 1 when a chosen interface's 0xFEE3 took the bytes, else 0. Any thread.
    std::int32_t WriteCharacteristic(const std::uint8_t* data, std::int32_t length);

    // The two texts an interface path must contain; both empty while the link is down.
    void SetMatchTokens(const std::string& vidToken, const std::string& pidToken);
    std::string VidToken() const;
    std::string PidToken() const;
    std::int32_t BleDeviceCount() const;
    BleDeviceEntry BleDevice(int index) const;

    // Undoes the registration held in m_hGattEvent and clears it whatever the result;
    // true when the platform undid it. Any thread.
    bool UnregisterNotifications();
    // A registration is held.
    bool Subscribed() const;

    GattPlatform& Platform() const;

    // Registration of the page's callback; under m_lock.
    GattEventHandle m_hGattEvent;

private:
    struct MatchState;
    MatchState TakeMatchState() const;
    // Holds the registration unless the tokens changed since `generation`; else undoes it.
    void KeepRegistration(GattEventHandle event, std::uint64_t generation);

    GattPlatform* m_platform = nullptr;  // null: the default platform
    mutable std::mutex m_lock;           // the tokens, the table and the registration
    std::uint64_t m_tokenGeneration = 0; // counts token changes
    std::string m_strVidToken;
    std::string m_strPidToken;
    std::array<BleDeviceEntry, kMaxBleDevices> m_BleDevice{};
    std::int32_t m_iBleNum = 0;
};

} // namespace velqor::ble
