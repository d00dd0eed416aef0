#pragma once

// The desktop's own mouse settings, opened beside the program. Tests set their own opener.

#include <functional>

namespace velqor::win {

// Starts the desktop's mouse settings; what comes of it is not reported.
void OpenMouseSettings();

using MouseSettingsOpener = std::function<void()>;
// Null: the desktop's settings again.
void SetMouseSettingsOpener(MouseSettingsOpener opener);

} // namespace velqor::win
