#pragma once

// What the system tells about one hidraw node, and the collections it stands for.

#include "platform/hid/DeviceInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqor::hid {

inline constexpr std::uint16_t kBusUsb = 0x03;
inline constexpr std::uint16_t kBusBluetooth = 0x05;

struct InterfaceFacts {
    std::uint16_t bus = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t release = 0;
    int interfaceNumber = -1;
    // USB: sysfs name of the USB device ("1-2.3"); Bluetooth: the device address.
    std::string deviceName{};
    std::vector<std::uint8_t> reportDescriptor{};
};

// One entry per top-level collection (at least one), with its Windows-form path; nothing for
// buses other than USB and Bluetooth.
std::vector<DeviceInfo> DescribeInterface(const InterfaceFacts& facts);

} // namespace velqor::hid
