#pragma once

// The desktop's own mouse settings, opened beside the program. Tests set their own opener.

#include <functional>

namespace velqor::win {

// Starts the desktop's mouse settings; false when no settings program could be started.
bool OpenMouseSettings();

using MouseSettingsOpener = std::function<bool()>;
// Null: the desktop's settings again.
void SetMouseSettingsOpener(MouseSettingsOpener opener);

} // namespace velqor::win
