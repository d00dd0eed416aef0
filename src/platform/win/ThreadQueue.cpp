/*
 * Gives threads numeric ids and message queues that other threads can post into. A registry under
 * its own mutex maps ids to queues, and the owning thread holds the same queue through a
 * thread-local slot that removes the entry when the thread ends. PostThreadMessage looks the queue
 * up by id and appends; GetMessage takes from the front of the caller's queue. WorkerThread
 * prepares the queue and the clock token before the thread starts, and the new thread installs
 * both before it runs its body.
 */
#include "platform/win/ThreadQueue.h"

#include "platform/win/Clock.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace velqor::win {

namespace {

struct Queue {
    std::mutex mutex;
    ClockCondition arrived;
    std::deque<MSG> messages;
};

struct QueueRegistry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
};

// Never destroyed: threads may still post while the process ends.
QueueRegistry& Queues() {
    static auto* registry = new QueueRegistry;
    return *registry;
}

// Ids are handed out from 1 upwards, on first request or by WorkerThread, so 0 in threadId can
// mean that none was assigned yet.
std::atomic<DWORD> lastThreadId{0};
thread_local DWORD threadId = 0;

// The calling thread's queue; it is unregistered when the thread ends.
struct QueueSlot {
    std::shared_ptr<Queue> queue;
    ~QueueSlot() {
        if (queue) {
            QueueRegistry& r = Queues();
            std::lock_guard guard(r.mutex);
            r.queues.erase(threadId);
        }
    }
};
thread_local QueueSlot queueSlot;

std::shared_ptr<Queue> RegisterQueue(DWORD id) {
    auto queue = std::make_shared<Queue>();
    QueueRegistry& r = Queues();
    std::lock_guard guard(r.mutex);
    r.queues[id] = queue;
    return queue;
}

Queue& CurrentQueue() {
    if (!queueSlot.queue) {
        queueSlot.queue = RegisterQueue(GetCurrentThreadId());
    }
    return *queueSlot.queue;
}

void Push(Queue& queue, const MSG& msg) {
    std::lock_guard guard(queue.mutex);
    queue.messages.push_back(msg);
    queue.arrived.NotifyAll();
}

} // namespace

DWORD GetCurrentThreadId() {
    if (threadId == 0) {
        threadId = ++lastThreadId;
    }
    return threadId;
}

bool PostThreadMessage(DWORD id, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue;
    {
        QueueRegistry& r = Queues();
        std::lock_guard guard(r.mutex);
        const auto it = r.queues.find(id);
        if (it == r.queues.end()) {
            return false;
        }
        // The shared copy lets the registry lock go before the push, and keeps the queue alive if
        // its thread ends in between.
        queue = it->second;
    }
    Push(*queue, MSG{nullptr, message, wParam, lParam});
    return true;
}

int GetMessage(MSG* msg) {
    Queue& queue = CurrentQueue();
    std::unique_lock lock(queue.mutex);
    queue.arrived.WaitFor(lock, -1, [&] { return !queue.messages.empty(); });
    *msg = queue.messages.front();
    queue.messages.pop_front();
    return msg->message == WM_QUIT ? 0 : 1;
}

void PostQuitMessage(int exitCode) {
    // The slot is tested directly, as CurrentQueue() would make a queue and so hide that a Qt
    // event loop has to be ended instead.
    if (queueSlot.queue) {
        Push(*queueSlot.queue, MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    } else if (QCoreApplication::instance() &&
               QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QCoreApplication::exit(exitCode);
    } else {
        QThread::currentThread()->exit(exitCode);
    }
}

WorkerThread::WorkerThread(std::function<void()> body)
    : id_(++lastThreadId) {
    auto queue = RegisterQueue(id_);
    auto token = GetClock().PrepareThread();
    thread_ = std::thread([id = id_, queue = std::move(queue), token = std::move(token),
                           body = std::move(body)]() mutable {
        // Must come before the body: otherwise GetCurrentThreadId() would draw a new id, and the
        // slot would erase that one instead of the registered id.
        threadId = id;
        queueSlot.queue = std::move(queue);
        if (token) {
            token->Adopt();
            token.reset();
        }
        body();
    });
}

WorkerThread::~WorkerThread() {
    Join();
}

void WorkerThread::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace velqor::win
