/*
 * Puts one mouse on the link it was built for: the constructor makes a cable mouse or a receiver,
 * or fills in the Bluetooth records. The other methods tell the links apart by which pointer is
 * set, first cable_, then receiver_, with Bluetooth LE as the remaining case. While plugged in, a
 * heartbeat sends battery events through SendEvent, which takes the same three ways out. In the
 * other direction, Packets reads back what the link recorded as packets without framing, and
 * Settings reduces those to the newest one per command.
 */
#include "emulator/EmulatedLinkMouse.h"

#include "link/protocol/DevicePacket.h"
#include "platform/hid/DevicePath.h"

#include <cstdio>
#include <string>

namespace velqor::emulator {

namespace {

constexpr std::uint16_t kBleRelease = 0x0001;

// The packets of a receiver's transfers: 2.4 GHz feature reports as they are, 4K frames
// without their head and sum.
std::vector<std::vector<std::uint8_t>> PacketsOf(LinkKind link,
                                                 std::vector<std::vector<std::uint8_t>> taken) {
    if (link == LINK_RECEIVER) {
        return taken;
    }
    std::vector<std::vector<std::uint8_t>> packets;
    for (const std::vector<std::uint8_t>& frame : taken) {
        constexpr std::size_t kHead = 3;
        constexpr std::size_t kFrameExtra = 5; // head and sum
        // frame[1] counts the packet and the five extra bytes, so 12 means a packet of 7 bytes at
        // offsets 3 to 9. The test for at least five comes first because the subtraction is
        // unsigned and would wrap below it. A frame too short for its stated length is dropped,
        // and a length of exactly five yields an empty packet.
        if (frame.size() > kHead && frame[1] >= kFrameExtra &&
            frame[1] - kFrameExtra + kHead <= frame.size()) {
            const auto begin = frame.begin() + kHead;
            packets.emplace_back(begin, begin + (frame[1] - kFrameExtra));
        }
    }
    return packets;
}

} // namespace

std::string BleAddress(const ModelDescriptor& model) {
    // Six pairs of hex digits and five colons make 17 characters, plus the terminating zero.
    char address[18];
    std::snprintf(address, sizeof address, "C0:FF:EE:00:%02X:%02X", model.blePid >> 8,
                  model.blePid & 0xFF);
    return address;
}

hid::DeviceInfo BleHidInterface(const ModelDescriptor& model, const std::string& address) {
    hid::DevicePath path;
    path.bus = hid::DeviceBus::Bluetooth;
    path.vendorId = model.bleVid;
    path.productId = model.blePid;
    path.release = kBleRelease;
    // The path carries the address without its colons, while the instance key below is made from
    // the address with them.
    for (const char c : address) {
        if (c != ':') {
            path.address += c;
        }
    }
    path.instanceKey = hid::InstanceKeyFor(address);
    hid::DeviceInfo info;
    info.path = hid::FormatDevicePath(path);
    info.vendor_id = model.bleVid;
    info.product_id = model.blePid;
    info.release_number = kBleRelease;
    info.usage_page = 0x0001; // generic desktop: mouse
    info.usage = 0x0002;
    return info;
}

EmulatedLinkMouse::EmulatedLinkMouse(std::shared_ptr<FakeHidBackend> hid,
                                     std::shared_ptr<FakeGattPlatform> gatt,
                                     const ModelDescriptor& model, LinkKind link,
                                     DeclaredLengths lengths, std::string port)
    : hid_(std::move(hid))
    , gatt_(std::move(gatt))
    , model_(model)
    , link_(link) {
    // Exactly one link is set up, and it stays the same for the object's life, so cable_ and
    // receiver_ can be tested without the mutex. hid_ is passed on here because the parameter hid
    // has already been moved from.
    switch (link) {
    case LINK_WIRED:
        cable_ = std::make_unique<EmulatedCableMouse>(hid_, model_, std::move(port), lengths);
        break;
    case LINK_RECEIVER:
    case LINK_4K:
    case LINK_4K_HANDSHAKE:
        receiver_ =
            std::make_unique<EmulatedReceiver>(hid_, link, model_, std::move(port), lengths);
        break;
    case LINK_BLE:
        bleMouse_.address = BleAddress(model_);
        bleMouse_.name = std::string(model_.displayName);
        // Vendor, product and release are the values BleHidInterface reports, so the GATT side and
        // the HID side describe the same device.
        bleMouse_.pnpId = ble::PnpId{2, model_.bleVid, model_.blePid, kBleRelease};
        bleInterface_ = BleHidInterface(model_, bleMouse_.address);
        break;
    }
}

// The heartbeat's callback uses this object, and the shared backends can outlive it, so both the
// reports and the interfaces have to go first.
EmulatedLinkMouse::~EmulatedLinkMouse() {
    Unplug();
}

void EmulatedLinkMouse::Plug() {
    std::lock_guard lock(mutex_);
    if (plugged_) {
        return;
    }
    plugged_ = true;
    if (cable_) {
        cable_->Plug();
    } else if (receiver_) {
        receiver_->Plug();
        receiver_->SendKeyboardAndConsumerReports();
    } else {
        PlugBluetooth();
    }
    // Started last, so that the link is already present when a battery report is sent.
    reports_ = std::make_unique<Heartbeat>(kBatteryReportPeriodMs, [this] { SendBatteryReport(); });
}

void EmulatedLinkMouse::Unplug() {
    std::lock_guard lock(mutex_);
    if (!plugged_) {
        return;
    }
    plugged_ = false;
    reports_.reset();
    if (cable_) {
        cable_->Unplug();
    } else if (receiver_) {
        receiver_->Unplug();
    } else {
        UnplugBluetooth();
    }
}

// plugged_ stays true, so a later Plug returns early and does not start the reports again; that
// takes Unplug and then Plug.
void EmulatedLinkMouse::StopReports() {
    std::lock_guard lock(mutex_);
    reports_.reset();
}

std::vector<hid::DeviceInfo> EmulatedLinkMouse::Collections() const {
    if (cable_) {
        return cable_->Collections();
    }
    return receiver_ ? receiver_->Collections() : std::vector<hid::DeviceInfo>{};
}

void EmulatedLinkMouse::PlugBluetooth() {
    // The GATT service is there before the HID interface is announced, so whoever reacts to the
    // interface finds the service. UnplugBluetooth goes the opposite way.
    gatt_->AddMouse(bleMouse_);
    hid_->Add(EmulatedInterface{bleInterface_, nullptr, nullptr, nullptr});
}

void EmulatedLinkMouse::UnplugBluetooth() {
    hid_->Remove(bleInterface_.path);
    gatt_->RemoveMouse(bleMouse_.address);
}

void EmulatedLinkMouse::SendEvent(std::uint8_t type, std::uint16_t value) {
    if (cable_) {
        cable_->SendEvent(type, value);
    } else if (receiver_) {
        receiver_->SendEvent(type, value);
    } else {
        const auto bytes = EventBytes(model_, type, value);
        gatt_->Notify(bleMouse_.address, {bytes.begin(), bytes.end()});
    }
}

// Called by the heartbeat and takes no lock: Unplug and StopReports hold mutex_ while they destroy
// that heartbeat.
void EmulatedLinkMouse::SendBatteryReport() {
    SendEvent(model_.batteryEventType, BatteryReportValue(cable_ != nullptr));
}

std::map<std::uint8_t, std::vector<std::uint8_t>> EmulatedLinkMouse::Settings() const {
    std::map<std::uint8_t, std::vector<std::uint8_t>> settings;
    for (std::vector<std::uint8_t>& packet : Packets()) {
        if (!packet.empty() && packet[0] != CMD_MACRO_PAGE && packet[0] != CMD_OLED_IMAGE) {
            // Packets come in the order they were taken, so a later one replaces an earlier one
            // with the same first byte. Moving is fine because Packets returned a copy of the
            // records.
            settings[packet[0]] = std::move(packet);
        }
    }
    return settings;
}

std::vector<std::vector<std::uint8_t>> EmulatedLinkMouse::Packets() const {
    std::vector<std::vector<std::uint8_t>> packets;
    if (cable_) {
        packets = cable_->TakenReports();
    } else if (receiver_) {
        packets = PacketsOf(link_, receiver_->Taken());
    } else {
        for (const FakeTransfer& transfer : gatt_->Transfers()) {
            // The GATT platform's record is shared by its mice and holds other kinds of transfer
            // too, so only characteristic writes to this mouse's address count.
            if (transfer.kind == FakeTransfer::Kind::CharacteristicWrite &&
                transfer.address == bleMouse_.address) {
                packets.push_back(transfer.bytes);
            }
        }
    }
    return packets;
}

} // namespace velqor::emulator
