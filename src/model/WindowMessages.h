#pragma once

// The program's own window messages and the main window's own timers. The messages that a
// platform layer posts (tray, menu, hooks, instance activation) are that layer's.

#include <cstdint>

namespace velqor {

inline constexpr std::uint32_t WM_DEVICE_STATE_CHANGED = 0x50A;
inline constexpr std::uint32_t WM_SHOW_DPI_OSD = 0x50B;
inline constexpr std::uint32_t WM_LANGUAGE_CHANGED = 0x50D;
inline constexpr std::uint32_t WM_STARTUP_CHANGED = 0x50E;
inline constexpr std::uint32_t WM_FEEDBACK_CHANGED = 0x50F;
inline constexpr std::uint32_t WM_APPLY_PROGRESS = 0x510;
inline constexpr std::uint32_t WM_APPLY_BEGIN = 0x511;
inline constexpr std::uint32_t WM_LOWPOWER_CHANGED = 0x513;
// A data file could not be saved; from any thread, wParam and lParam 0.
inline constexpr std::uint32_t WM_SAVE_FAILED = 0x514;
// A receiver reported a model: wParam its model index, whose device-list entry shows.
inline constexpr std::uint32_t WM_SHOW_DEVICE_ENTRY = 0x515;

inline constexpr std::uint32_t TIMER_APPLY_DONE = 26;
inline constexpr std::uint32_t TIMER_DPI_OSD_CLOSE = 52;
inline constexpr std::uint32_t TIMER_RECEIVER_ARRIVAL = 54;
inline constexpr std::uint32_t TIMER_4K_ARRIVAL = 55;

inline constexpr int kCaptureSlotCount = 20;
inline constexpr int kCaptureFlagCount = 3 * kCaptureSlotCount;

// Which page wants hooked input: per model index m, byte 3m key capture, 3m + 1 macro
// recording, 3m + 2 the macro action-key edit.
struct CaptureFlags {
    std::uint8_t bytes[kCaptureFlagCount] = {};
};

} // namespace velqor
