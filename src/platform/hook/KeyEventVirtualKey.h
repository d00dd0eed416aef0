#pragma once

// The Windows virtual key of a Qt key event.

#include <cstdint>
#include <functional>

class QKeyEvent;

namespace velqor::hook {

// The keyboard layout's virtual key (left and right modifiers told apart) of an evdev key code;
// 0 when the key has none.
using ScanCodeToVirtualKey = std::function<std::int32_t(std::int32_t evdevCode)>;

// By the key's scan code through the layout when the platform gives one (an xkb key code, which
// is the evdev code + 8), else by its Qt key: the function keys, letters and digits. A modifier
// known only by its Qt key counts as the left one. 0 when neither way names a virtual key.
std::int32_t KeyEventVirtualKey(const QKeyEvent& event, const ScanCodeToVirtualKey& layout);

} // namespace velqor::hook
