#pragma once

// What the hooks post: one message per input event.

#include "platform/win/Messages.h"

namespace velqor::hook {

// Key events: wParam the virtual key, lParam 0 pressed, 1 released.
inline constexpr win::UINT WM_HOOK_INPUT = 0x040A;
// Mouse events: wParam the button message; lParam 1 or 2 for the X buttons, else 0.
inline constexpr win::UINT WM_HOOK_INPUT2 = 0x1401;

inline constexpr win::UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr win::UINT WM_LBUTTONUP = 0x0202;
inline constexpr win::UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr win::UINT WM_RBUTTONUP = 0x0205;
inline constexpr win::UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr win::UINT WM_MBUTTONUP = 0x0208;
// lParam of the wheel report: the signed vertical wheel delta, 120 per notch.
inline constexpr win::UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr win::UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr win::UINT WM_XBUTTONUP = 0x020C;

} // namespace velqor::hook
