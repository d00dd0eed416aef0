/*
 * Hands writes, tokens and subscription requests on to gattLink_, and in the other direction
 * passes each notification that decodes to link_ as a Ble event. Both constructors register the
 * object through Install, and the destructor withdraws it. The DeviceLink must therefore outlive
 * this object.
 */
#include "link/ble/PageGattLink.h"

#include "link/DeviceLink.h"
#include "link/events/DeviceEvent.h"
#include "platform/win/Trace.h"

#include <QTime>
#include <string>

namespace velqor {

PageGattLink::PageGattLink(DeviceLink& link, ble::GattPlatform& platform)
    : link_(link)
    , gattLink_(platform) {
    Install();
}

PageGattLink::PageGattLink(DeviceLink& link)
    : link_(link) {
    Install();
}

PageGattLink::~PageGattLink() {
    // Notifications stop first because their callback captures this. Clearing the writer then
    // waits for a write under way, so that gattLink_ is not destroyed beneath it.
    Unsubscribe();
    link_.Sender().SetGattWriter(nullptr);
    link_.SetGattControl(nullptr);
}

void PageGattLink::Install() {
    link_.Sender().SetGattWriter(this);
    link_.SetGattControl(this);
}

int PageGattLink::WriteCharacteristic(const std::uint8_t* data, int length) {
    return gattLink_.WriteCharacteristic(data, length);
}

void PageGattLink::SetMatchTokens(std::string_view vidToken, std::string_view pidToken) {
    gattLink_.SetMatchTokens(std::string(vidToken), std::string(pidToken));
}

bool PageGattLink::Subscribed() const {
    return gattLink_.Subscribed();
}

void PageGattLink::SubscribeNotifications() {
    gattLink_.SubscribeNotifications(
        [this](std::span<const std::uint8_t> value) { OnGattValueChanged(value); });
}

void PageGattLink::Unsubscribe() {
    gattLink_.UnregisterNotifications();
}

void PageGattLink::OnGattValueChanged(std::span<const std::uint8_t> value) {
    if (const auto event = EventFromGattNotification(value)) {
        const QTime now = QTime::currentTime();
        // Type and tag print as one word: type 0x40 with tag 1 shows as 4001.
        win::Trace("dwLeft = %04x, dwRight = %04x, %d:%d:%d", event->type << 8 | event->tag,
                   event->value, now.hour(), now.minute(), now.second());
        link_.OnDeviceEvent(EventCarrier::Ble, *event);
    }
}

} // namespace velqor
