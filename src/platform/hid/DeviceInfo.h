#pragma once

#include "platform/hid/ReportLengths.h"

#include <cstdint>
#include <string>

namespace velqor::hid {

// One HID top-level collection as enumeration reports it. `path` is in the Windows form that
// DevicePath.h describes, one path per collection.
struct DeviceInfo {
    std::string path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::uint16_t release_number = 0;
    std::uint16_t usage_page = 0;
    std::uint16_t usage = 0;
    int interface_number = -1;
    // What the collection's report descriptor declares; empty when it declares no report ids.
    ReportLengths reports{};

    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

} // namespace velqor::hid
