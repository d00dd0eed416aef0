#pragma once

#include <string>

namespace velqor {

// The fifth non-empty piece of a device path cut at '&' (a run of '&' is one cut); empty when
// the path has fewer pieces. Interfaces of one USB device share it.
std::string GetInstanceKey(std::string path);

} // namespace velqor
