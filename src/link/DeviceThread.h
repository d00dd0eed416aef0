#pragma once

// The model's device thread: a thread message loop that runs each WM_DEVICE_THREAD_REQUEST,
// one at a time, while a link is up. On stop, the running request ends after its packet in
// flight and the requests still queued are dropped; the profile they would have saved is saved.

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
    // Any thread: asks the thread to end without waiting for it.
    void RequestStop();
    // Asks the thread to end and waits for it.
    void Stop();

private:
    void Run();

    const ModelDescriptor& model_;
    DeviceSession& session_;
    RequestRunner& runner_;
    std::unique_ptr<win::WorkerThread> thread_;
};

} // namespace velqor
