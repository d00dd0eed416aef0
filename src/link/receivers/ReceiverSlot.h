#pragma once

#include "platform/hid/Hid.h"

#include <string>

namespace velqor {

// One opened receiver interface. An empty slot has null handles and empty texts.
struct ReceiverSlot {
    hid::DeviceHandle controlHandle; // the control interface (input slots: null)
    hid::DeviceHandle osdHandle;     // the input interface (control slots: once paired)
    std::string path;
    int index = 0;
    std::string instanceKey;
};

} // namespace velqor
