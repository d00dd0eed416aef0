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

void DeviceThread::Stop() {
    if (!thread_) {
        return;
    }
    win::PostThreadMessage(thread_->Id(), win::WM_QUIT, 0, 0);
    thread_->Join();
    thread_.reset();
}

void DeviceThread::Run() {
    const win::UINT request = model_.MessageId(page_message::WM_DEVICE_THREAD_REQUEST);
    win::MSG msg;
    while (win::GetMessage(&msg) != 0) {
        if (msg.message != request) {
            continue;
        }
        const auto id = static_cast<std::uint32_t>(msg.wParam);
        if (session_.Links().AnyUp()) {
            runner_.OnDeviceRequest(id);
        } else {
            runner_.OnDroppedRequest();
        }
    }
}

} // namespace velqor
