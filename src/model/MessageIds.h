#pragma once

// Application-wide window messages that the device links post to the main window.

#include <cstdint>

namespace velqor {

inline constexpr std::uint32_t WM_DEVICE_STATE_CHANGED = 0x50A; // wParam 0, lParam 0
inline constexpr std::uint32_t WM_SHOW_DPI_OSD = 0x50B;         // model index, DPI in units of 50
inline constexpr std::uint32_t WM_APPLY_PROGRESS = 0x510;       // steps done, 0
inline constexpr std::uint32_t WM_APPLY_BEGIN = 0x511;          // steps announced, 0

} // namespace velqor
