/*
 * Turns the facts about one hidraw node into the entries that callers list and open. The report
 * descriptor decides how many entries there are and gives each its usage and report lengths, while
 * bus, ids and name shape the path. The entries of a node share all path fields except the
 * collection number.
 */
#include "platform/hid/InterfaceDescription.h"

#include "platform/hid/DevicePath.h"
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <cctype>

namespace velqor::hid {
namespace {

constexpr std::size_t kMaxCollections = 99;

// Twelve upper-case hex digits of an address such as "aa:bb:cc:dd:ee:ff"; zeros when unknown.
std::string AddressDigits(std::string_view address) {
    std::string digits;
    for (unsigned char c : address) {
        if (std::isxdigit(c)) {
            digits.push_back(static_cast<char>(std::toupper(c)));
        }
    }
    return digits.size() == 12 ? digits : std::string(12, '0');
}

} // namespace

std::vector<DeviceInfo> DescribeInterface(const InterfaceFacts& facts) {
    if (facts.bus != kBusUsb && facts.bus != kBusBluetooth) {
        return {};
    }
    std::vector<CollectionDescription> collections = DescribeCollections(facts.reportDescriptor);
    if (collections.empty()) {
        // An empty or unreadable descriptor still gives an entry, with usage 0 and no report
        // lengths, so the device can be listed and opened.
        collections.push_back({});
    }
    // Collection numbers have two digits.
    if (collections.size() > kMaxCollections) {
        collections.resize(kMaxCollections);
    }
    DevicePath path;
    path.vendorId = facts.vendorId;
    path.productId = facts.productId;
    if (facts.bus == kBusUsb) {
        path.bus = DeviceBus::Usb;
        // An unknown interface, -1, is formatted as 0.
        path.interfaceNumber = std::max(facts.interfaceNumber, 0);
        path.instanceKey = InstanceKeyFor(facts.deviceName);
    } else {
        path.bus = DeviceBus::Bluetooth;
        path.release = facts.release;
        path.address = AddressDigits(facts.deviceName);
        // Built from the normalised digits, so letter case and separators in the address do not
        // change the key.
        path.instanceKey = InstanceKeyFor(path.address);
    }

    std::vector<DeviceInfo> infos;
    for (std::size_t i = 0; i < collections.size(); ++i) {
        // Numbered from 1 in descriptor order, so a path depends on that order.
        path.collection = static_cast<int>(i) + 1;
        DeviceInfo info;
        info.path = FormatDevicePath(path);
        info.vendor_id = facts.vendorId;
        info.product_id = facts.productId;
        info.release_number = facts.release;
        info.usage_page = collections[i].usage.page;
        info.usage = collections[i].usage.usage;
        info.reports = collections[i].reports;
        info.interface_number = facts.bus == kBusUsb ? path.interfaceNumber : -1;
        infos.push_back(std::move(info));
    }
    return infos;
}

} // namespace velqor::hid
