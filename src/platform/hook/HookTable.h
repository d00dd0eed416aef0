#pragma once

// The entry points of the hook library, in table order; null while the library is not loaded.

#include "platform/win/Messages.h"

namespace velqor::hook {

struct HookTable {
    void (*installmousehook)(win::HWND window) = nullptr;
    void (*removemousehook)() = nullptr;
    void (*enablemousehook)(int enable) = nullptr;
    void (*installhook)(win::HWND window) = nullptr;
    void (*removehook)() = nullptr;
    void (*enablehook)(int enable) = nullptr;
    void (*mousewheelenable)(int enable) = nullptr;
};

} // namespace velqor::hook
