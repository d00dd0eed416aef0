#pragma once

// What the link state asks of the page's Bluetooth LE GATT link.

#include <string_view>

namespace velqor {

class BleGattControl {
public:
    // The path tokens the GATT link matches its device with; empty strings match none.
    virtual void SetMatchTokens(std::string_view vidToken, std::string_view pidToken) = 0;
    // A value-changed callback is registered. Any thread.
    virtual bool Subscribed() const = 0;
    // Waits on the Bluetooth stack: device thread.
    virtual void SubscribeNotifications() = 0;
    // Unregisters the callback when one is registered. Any thread.
    virtual void Unsubscribe() = 0;

protected:
    ~BleGattControl() = default;
};

} // namespace velqor
