#pragma once

#include <cstdint>

namespace velqor {

// What a page asks its device thread to send; wParam of WM_DEVICE_REQUEST.
enum DeviceRequest : std::uint32_t {
    REQ_APPLY = 0,
    REQ_DPI = 11,
    REQ_LIGHTING = 12,
    REQ_POLLING_RATE = 13,
    REQ_OPTION_PAIR = 14,
    REQ_KEY_MAP = 15,
    REQ_VIBRATION_STRENGTH = 16,
    // Posted by the link itself when the OLED countdown ends, so that its two packets go out on
    // the device thread like every other write.
    REQ_COUNTDOWN_END = 0x100,
    // Posted by the link when Bluetooth LE is up: the subscription to the mouse's notifications,
    // a chain of calls into the Bluetooth stack, runs on the device thread, never on the UI
    // thread, and ahead of the first apply.
    REQ_BLE_SUBSCRIBE = 0x101,
};

} // namespace velqor
