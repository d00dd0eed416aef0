#pragma once

#include "platform/hid/Backend.h"

#include <memory>

namespace velqor::hid {

// The program's backend: hidraw nodes found through udev and described in the Windows path
// form, opened and driven with hidapi-hidraw; arrivals and removals from a udev monitor thread
// that sleeps in poll() while nothing happens.
std::shared_ptr<Backend> CreateHidrawBackend();

} // namespace velqor::hid
