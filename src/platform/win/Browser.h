#pragma once

// Web addresses opened in the desktop's default browser.

#include <QString>

namespace velqor::win {

// A well-formed https:// address with a host.
bool IsHttpsAddress(const QString& address);

// Hands an https:// address to xdg-open as a single argument (no shell); anything else is
// refused. True when the opener started.
bool OpenHttpsAddress(const QString& address);

} // namespace velqor::win
