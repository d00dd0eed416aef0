#pragma once

// A mouse of one model on one of its links, as the emulated hub offers it: on the cable, behind
// a receiver of one of the three kinds, or on Bluetooth LE (its HID interface on the
// FakeHidBackend, its vendor service on a FakeGattPlatform). While it is plugged in it reports
// its battery every two seconds, charging on the cable, as the mice do.

#include "emulator/EmulatedCableMouse.h"
#include "emulator/EmulatedReceiver.h"
#include "emulator/FakeGattPlatform.h"
#include "emulator/FakeHidBackend.h"
#include "emulator/Heartbeat.h"
#include "emulator/MouseReports.h"
#include "model/ModelTable.h"
#include "model/ReceiverTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velqor::emulator {

// The model's emulated Bluetooth address: the product id in the last two bytes,
// "C0:FF:EE:00:02:72" for model 9.
std::string BleAddress(const ModelDescriptor& model);
// The mouse's HID-over-GATT collection, as the system lists it.
hid::DeviceInfo BleHidInterface(const ModelDescriptor& model, const std::string& address);

class EmulatedLinkMouse {
public:
    // gatt is needed on LINK_BLE only; port names the USB port of a cable or receiver.
    EmulatedLinkMouse(std::shared_ptr<FakeHidBackend> hid, std::shared_ptr<FakeGattPlatform> gatt,
                      const ModelDescriptor& model, LinkKind link,
                      DeclaredLengths lengths = DeclaredLengths::PacketLengths,
                      std::string port = "3-1");
    ~EmulatedLinkMouse();
    EmulatedLinkMouse(const EmulatedLinkMouse&) = delete;
    EmulatedLinkMouse& operator=(const EmulatedLinkMouse&) = delete;

    // The mouse comes or goes on its link; the HID backend publishes each change. A receiver
    // sends a keyboard and a consumer report before the mouse's first battery report.
    void Plug();
    void Unplug();
    // The mouse falls silent (switched off behind its receiver) but its link stays plugged.
    void StopReports();

    // What the mouse holds: the last packet of each command it took on its link, unframed
    // (macro pages and the OLED picture left out).
    std::map<std::uint8_t, std::vector<std::uint8_t>> Settings() const;
    // Every packet the mouse took on its link, unframed, in order.
    std::vector<std::vector<std::uint8_t>> Packets() const;

    // The HID collections of the cable mouse or receiver; the cable's are those of its packet
    // interface.
    std::vector<hid::DeviceInfo> Collections() const;

private:
    // An event [tag, type, value] of the mouse on its link; on Bluetooth LE it is notified only
    // once the client configuration was written.
    void SendEvent(std::uint8_t type, std::uint16_t value);
    void SendBatteryReport();
    void PlugBluetooth();
    void UnplugBluetooth();

    std::shared_ptr<FakeHidBackend> hid_;
    std::shared_ptr<FakeGattPlatform> gatt_;
    const ModelDescriptor& model_;
    const LinkKind link_;
    std::unique_ptr<EmulatedCableMouse> cable_;
    std::unique_ptr<EmulatedReceiver> receiver_;
    FakeBleMouse bleMouse_;
    hid::DeviceInfo bleInterface_;

    std::mutex mutex_; // guards plugged_ and reports_ for Plug and Unplug
    bool plugged_ = false;
    std::unique_ptr<Heartbeat> reports_;
};

} // namespace velqor::emulator
