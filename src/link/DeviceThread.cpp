#include "link/DeviceThread.h"

#include "link/DeviceRequests.h"
#include "link/DeviceSession.h"

namespace velqor {

DeviceThread::DeviceThread(const ModelDescriptor& model, DeviceSession& session,
                           RequestRunner& runner)
    : model_(model)
    , session_(session)
    , runner_(runner)
    , thread_(std::make_unique<win::WorkerThread>([this] { Run(); })) {}

DeviceThread::~DeviceThread() {
    Stop();
}

win::DWORD DeviceThread::Id() const {
    return thread_ ? thread_->Id() : 0;
}

bool DeviceThread::PostRequest(std::uint32_t id) {
    return thread_ &&
           win::PostThreadMessage(thread_->Id(),
                                  model_.MessageId(page_message::WM_DEVICE_THREAD_REQUEST), id, 0);
}

void DeviceThread::RequestStop() {
    if (!thread_ || runner_.Stopping()) {
        return;
    }
    runner_.Stop();
    win::PostThreadMessage(thread_->Id(), win::WM_QUIT, 0, 0);
}

void DeviceThread::Stop() {
    if (!thread_) {
        return;
    }
    RequestStop();
    thread_->Join();
    thread_.reset();
}

void DeviceThread::Run() {
    const win::UINT request = model_.MessageId(page_message::WM_DEVICE_THREAD_REQUEST);
    bool droppedOnStop = false;
    win::MSG msg;
    while (win::GetMessage(&msg) != 0) {
        if (msg.message != request) {
            continue;
        }
        const auto id = static_cast<std::uint32_t>(msg.wParam);
        if (runner_.Stopping()) {
            droppedOnStop = true;
        } else if (session_.Links().AnyUp()) {
            runner_.OnDeviceRequest(id);
        } else {
            runner_.OnDroppedRequest();
        }
    }
    if (droppedOnStop) {
        runner_.OnDroppedRequest();
    }
}

} // namespace velqor
