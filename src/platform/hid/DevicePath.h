#pragma once

// HID interface paths in the Windows form that the link code parses:
//   USB:       \\?\HID#VID_1D57&PID_FA60&MI_01&Col02#7&<key>&0&0001#{4d1e55b2-...}
//   Bluetooth:
//   \\?\HID#{00001812-...}_Dev_VID&02045E_PID&0272_REV&0001_<address>&Col01#9&<key>&0&0000#{...}
// Split at '&', the fifth non-empty piece of a USB path is its instance key, which every
// interface and collection of one USB device shares.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqor::hid {

enum class DeviceBus { Usb, Bluetooth };

struct DevicePath {
    DeviceBus bus = DeviceBus::Usb;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // USB interface number (MI_xx); -1 on Bluetooth.
    int interfaceNumber = -1;
    // Top-level collection, 1-based (Colxx).
    int collection = 1;
    // Bluetooth only: release number and the device address as 12 upper-case hex digits.
    std::uint16_t release = 0;
    std::string address{};
    // Eight lower-case hex digits.
    std::string instanceKey{};

    friend bool operator==(const DevicePath&, const DevicePath&) = default;
};

std::string FormatDevicePath(const DevicePath& path);
// Parses a path of either form, without regard to case; nothing for any other text.
std::optional<DevicePath> ParseDevicePath(std::string_view path);

// The instance key of a device named by a stable text (USB: the sysfs name of the USB device,
// which follows the port, e.g. "1-2.3"; Bluetooth: the device address).
std::string InstanceKeyFor(std::string_view deviceName);

} // namespace velqor::hid
