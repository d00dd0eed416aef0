#pragma once

// The model's device thread: a thread message loop that runs each WM_DEVICE_THREAD_REQUEST,
// one at a time, while a link is up.

#include "model/ModelTable.h"
#include "platform/win/ThreadQueue.h"

#include <cstdint>
#include <memory>

namespace velqor {

class DeviceSession;
class RequestRunner;

class DeviceThread {
public:
    DeviceThread(const ModelDescriptor& model, DeviceSession& session, RequestRunner& runner);
    // Stops the thread.
    ~DeviceThread();
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    win::DWORD Id() const;
    // Any thread: queues a request (WM_DEVICE_THREAD_REQUEST). False once the thread has ended.
    bool PostRequest(std::uint32_t id);
    // Posts WM_QUIT and waits for the thread; a running request finishes first.
    void Stop();

private:
    void Run();

    const ModelDescriptor& model_;
    DeviceSession& session_;
    RequestRunner& runner_;
    std::unique_ptr<win::WorkerThread> thread_;
};

} // namespace velqor
