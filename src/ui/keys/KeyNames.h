#pragma once

// Virtual keys to the HID usages the mouse is sent, and display names of both in the current
// language. Character keys go through the layout's scan codes, so a key keeps its physical
// position: on any layout the key in the place of the US A key is usage 4, named by the
// character that the layout puts there.

#include "ui/keys/KeyboardLayout.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace velqor {

// Language text of a text key (the resource manager's lookup).
using TextLookup = std::function<QString(const QString& textKey)>;

// True when the key is in the key table; usage is then its HID usage, else 0.
bool VirtualKeyToHidUsage(std::int32_t virtualKey, std::int32_t& usage,
                          const KeyboardLayout& layout);

// The text key that names a virtual key, or an empty string when the layout's character does.
QString VirtualKeyTextKey(std::int32_t virtualKey);

// The text key that names a usage outside 4…57 and 232…239 (which are named through their
// virtual key); empty for a usage without a name.
QString HidUsageTextKey(std::int32_t usage);

QString GetVirtualKeyName(std::int32_t virtualKey, const KeyboardLayout& layout,
                          const TextLookup& text);

// Empty for a usage without a name.
QString GetHidUsageName(std::int32_t usage, const KeyboardLayout& layout, const TextLookup& text);

} // namespace velqor
