#pragma once

// Window handles, window messages, thread queues and timers with Win32 meaning.
// The UI thread's queue is Qt's event loop; worker threads run their own GetMessage loop.

#include <cstdint>

namespace velqor::win {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// Opaque handle of a registered window; null is no window.
struct WindowHandle;
using HWND = WindowHandle*;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_USER = 0x0400;

// What a window does with the messages and timers delivered to it, on its owner thread.
class MessageHandler {
public:
    virtual LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~MessageHandler() = default;
};

// Registers a window owned by the calling thread (in practice the UI thread).
HWND RegisterWindow(MessageHandler* handler);
// Drops the window; messages and timers still pending for it are discarded.
void UnregisterWindow(HWND window);
bool IsWindow(HWND window);

// Any thread. FIFO per sender; false when the window is gone.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Any thread; runs the handler on the owner thread and waits for its result (0 when gone).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Periodic until killed; arming an armed id restarts its period. Any thread.
bool SetTimer(HWND window, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND window, UINT_PTR id);

} // namespace velqor::win
