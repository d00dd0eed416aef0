#pragma once

// Thread ids and the message queues of worker threads (the UI thread's queue is Qt's loop).

#include "platform/win/Messages.h"

#include <functional>
#include <memory>
#include <thread>

namespace velqor::win {

struct MSG {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Nonzero and fixed for the calling thread's life; never given to another thread.
DWORD GetCurrentThreadId();

// Any thread; FIFO per sender. False when the thread has no queue (none made yet, or it ended).
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for the next message of the calling thread's queue, made on first use.
// Returns 0 for WM_QUIT (its wParam is the exit code), else 1.
int GetMessage(MSG* msg);

// A thread with a queue gets WM_QUIT; a Qt thread's event loops end with the code.
void PostQuitMessage(int exitCode);

// A thread whose queue exists before the constructor returns, so that messages posted to Id()
// at once are kept. The destructor waits for the thread to end.
class WorkerThread {
public:
    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    DWORD Id() const { return id_; }
    void Join();

private:
    DWORD id_;
    std::thread thread_;
};

} // namespace velqor::win
