#pragma once

// A page's Bluetooth LE GATT link as its DeviceLink uses it: the sender writes packets through
// it, the link state sets its tokens and subscribes it, and the notifications it receives are
// decoded into the page's events.

#include "link/BleGattControl.h"
#include "link/PacketSender.h"
#include "platform/ble/CBleGattLink.h"

#include <cstdint>
#include <span>

namespace velqor {

class DeviceLink;

class PageGattLink final : public GattWriter, public BleGattControl {
public:
    // Installs itself as the link's GATT writer and control; undone by the destructor.
    PageGattLink(DeviceLink& link, ble::GattPlatform& platform);
    explicit PageGattLink(DeviceLink& link);
    ~PageGattLink();
    PageGattLink(const PageGattLink&) = delete;
    PageGattLink& operator=(const PageGattLink&) = delete;

    ble::CBleGattLink& GattLink() { return gattLink_; }

    int WriteCharacteristic(const std::uint8_t* data, int length) override;
    void SetMatchTokens(std::string_view vidToken, std::string_view pidToken) override;
    bool Subscribed() const override;
    void SubscribeNotifications() override;
    void Unsubscribe() override;

    // A notification of 0xFEE4, on the Bluetooth thread. Values under four bytes are ignored.
    void OnGattValueChanged(std::span<const std::uint8_t> value);

private:
    void Install();

    DeviceLink& link_;
    ble::CBleGattLink gattLink_;
};

} // namespace velqor
