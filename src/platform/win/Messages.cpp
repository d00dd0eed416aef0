/*
 * Routes window messages and timers to their handlers through one Dispatcher, a Qt object, for
 * each thread that registers windows. A process-wide registry maps a handle to its handler and
 * dispatcher. A post becomes a Qt event for the owner's dispatcher, which hands it to Deliver; a
 * send calls Deliver directly on the owner thread and otherwise waits on a Reply. Timer changes go
 * through OnOwnerThread or a queued call, so a timer table is used by its own thread alone.
 * Deliver looks the window up at the moment of delivery, so messages still queued for a removed
 * window reach no handler.
 */
#include "platform/win/Messages.h"

#include "platform/win/Clock.h"
#include "platform/win/TimerTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace velqor::win {

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The answer to a message sent from another thread.
class Reply {
public:
    // The first answer wins. After a normal delivery the event's destructor calls this again with
    // 0, which must not replace the real result.
    void Finish(LRESULT result) {
        std::lock_guard guard(mutex_);
        if (!done_) {
            done_ = true;
            result_ = result;
        }
        finished_.notify_all();
    }
    // Waits on done_ and not on the notification alone, so an answer that came before the wait is
    // not missed.
    LRESULT Wait() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    LRESULT result_ = 0;
};

// Qt owns the event once it is posted and deletes it after delivery or when it is discarded. The
// reply is shared, because sender and event let go of it in no fixed order.
class MessageEvent final : public QEvent {
public:
    MessageEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 std::shared_ptr<Reply> reply = nullptr)
        : QEvent(kMessageEvent)
        , window(window)
        , message(message)
        , wParam(wParam)
        , lParam(lParam)
        , reply(std::move(reply)) {}
    // A send that is discarded (window or thread gone) answers 0.
    ~MessageEvent() override {
        if (reply) {
            reply->Finish(0);
        }
    }

    const HWND window;
    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;
    const std::shared_ptr<Reply> reply;
};

LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers the messages and timers of the windows of one thread, through its Qt event loop.
class Dispatcher final : public QObject {
public:
    // A due timer calls Deliver directly, with its id as wParam; it does not pass through the
    // queue as a MessageEvent.
    Dispatcher()
        : timers(this, [](HWND window, UINT_PTR id) { Deliver(window, WM_TIMER, id, 0); }) {}
    ~Dispatcher() override;

    bool event(QEvent* event) override {
        if (event->type() != kMessageEvent) {
            return QObject::event(event);
        }
        auto* m = static_cast<MessageEvent*>(event);
        const LRESULT result = Deliver(m->window, m->message, m->wParam, m->lParam);
        if (m->reply) {
            m->reply->Finish(result);
        }
        return true;
    }

    TimerTable timers;
};

// Neither pointer is owned. The handler must live until its window is unregistered, and the
// dispatcher takes its own entries out when it is destroyed.
struct WindowEntry {
    MessageHandler* handler;
    Dispatcher* dispatcher;
};

// Lookups share the lock, so that a thread woken by a post does not wait for the poster to let
// go of it; adding and removing windows take it alone.
struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<HWND, WindowEntry> windows;
    std::uintptr_t lastId = 0;
};

// Never destroyed: threads may still post while the process ends.
Registry& Windows() {
    static auto* registry = new Registry;
    return *registry;
}

// Stays null in a thread that never registered a window. Null differs from every registered
// dispatcher, so such a thread is treated as foreign to all windows.
thread_local std::unique_ptr<Dispatcher> threadDispatcher;

Dispatcher& CurrentDispatcher() {
    if (!threadDispatcher) {
        threadDispatcher = std::make_unique<Dispatcher>();
    }
    return *threadDispatcher;
}

// Taking the lock alone waits for posters that hold it shared; later ones find no entry, so nobody
// posts to a dispatcher that is gone. Its pending events are then discarded by Qt, which answers
// waiting senders with 0.
Dispatcher::~Dispatcher() {
    Registry& r = Windows();
    std::lock_guard guard(r.mutex);
    std::erase_if(r.windows, [this](const auto& item) { return item.second.dispatcher == this; });
}

// The lock is released before the handler runs, because a handler may register or unregister
// windows, and these take the same lock alone. A window that is gone gives 0.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageHandler* handler = nullptr;
    {
        Registry& r = Windows();
        std::shared_lock guard(r.mutex);
        const auto it = r.windows.find(window);
        if (it == r.windows.end()) {
            return 0;
        }
        handler = it->second.handler;
    }
    return handler->HandleWindowMessage(message, wParam, lParam);
}

enum class Ran { Gone, Here, Queued };

// Runs work on the window's owner thread: at once when that is this thread, else queued
// behind the messages already posted there.
template <typename Work>
Ran OnOwnerThread(HWND window, Work work) {
    Dispatcher* dispatcher = nullptr;
    {
        Registry& r = Windows();
        std::shared_lock guard(r.mutex);
        const auto it = r.windows.find(window);
        if (it == r.windows.end()) {
            return Ran::Gone;
        }
        dispatcher = it->second.dispatcher;
        // The call is queued with the lock still held, which keeps the other thread's dispatcher
        // from being destroyed meanwhile. On the owner thread no lock is needed for that, as the
        // dispatcher dies with this very thread.
        if (dispatcher != threadDispatcher.get()) {
            QMetaObject::invokeMethod(
                dispatcher,
                [dispatcher, window, work] {
                    // The window may have been unregistered while the work waited in the queue.
                    if (IsWindow(window)) {
                        work(*dispatcher);
                    }
                },
                Qt::QueuedConnection);
            return Ran::Queued;
        }
    }
    work(*dispatcher);
    return Ran::Here;
}

} // namespace

// The calling thread becomes the owner and must run a Qt event loop for posted messages to arrive.
// The first id is 1, so a valid handle is never null.
HWND RegisterWindow(MessageHandler* handler) {
    if (!handler) {
        return nullptr;
    }
    Dispatcher& dispatcher = CurrentDispatcher();
    Registry& r = Windows();
    std::lock_guard guard(r.mutex);
    // Ids are never reused, so a stale handle never reaches a newer window.
    const auto window = reinterpret_cast<HWND>(++r.lastId);
    r.windows.emplace(window, WindowEntry{handler, &dispatcher});
    return window;
}

void UnregisterWindow(HWND window) {
    Dispatcher* dispatcher = nullptr;
    {
        Registry& r = Windows();
        std::lock_guard guard(r.mutex);
        const auto it = r.windows.find(window);
        if (it == r.windows.end()) {
            return;
        }
        dispatcher = it->second.dispatcher;
        r.windows.erase(it);
        // The entry is already erased, so a timer that fires before the queued KillAll runs finds
        // no window in Deliver. The lock is held for the same reason as in OnOwnerThread.
        if (dispatcher != threadDispatcher.get()) {
            QMetaObject::invokeMethod(
                dispatcher, [dispatcher, window] { dispatcher->timers.KillAll(window); },
                Qt::QueuedConnection);
            return;
        }
    }
    dispatcher->timers.KillAll(window);
}

bool IsWindow(HWND window) {
    Registry& r = Windows();
    std::shared_lock guard(r.mutex);
    return r.windows.contains(window);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Registry& r = Windows();
    std::shared_lock guard(r.mutex);
    const auto it = r.windows.find(window);
    if (it == r.windows.end()) {
        return false;
    }
    // Posted under the shared lock, so the dispatcher cannot be destroyed between lookup and post.
    QCoreApplication::postEvent(it->second.dispatcher,
                                new MessageEvent(window, message, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Reply> reply;
    {
        Registry& r = Windows();
        std::shared_lock guard(r.mutex);
        const auto it = r.windows.find(window);
        if (it == r.windows.end()) {
            return 0;
        }
        if (it->second.dispatcher != threadDispatcher.get()) {
            reply = std::make_shared<Reply>();
            // Sent messages go ahead of posted ones, as on Win32.
            QCoreApplication::postEvent(it->second.dispatcher,
                                        new MessageEvent(window, message, wParam, lParam, reply),
                                        Qt::HighEventPriority);
        }
    }
    // The wait comes after the lock is released; otherwise a handler that registers a window would
    // block for good. The caller runs no event loop of its own while it waits.
    if (reply) {
        return reply->Wait();
    }
    return Deliver(window, message, wParam, lParam);
}

bool SetTimer(HWND window, UINT_PTR id, UINT elapseMs) {
    // Read before the work may be queued, so Set gets the time of this call and not the time at
    // which the owner thread reaches it.
    const std::int64_t start = GetClock().Now();
    return OnOwnerThread(window, [window, id, start, elapseMs](Dispatcher& dispatcher) {
               dispatcher.timers.Set(window, id, start, elapseMs);
           }) != Ran::Gone;
}

bool KillTimer(HWND window, UINT_PTR id) {
    // Shared and not a plain local, since queued work may run after this function has returned.
    auto killed = std::make_shared<bool>(false);
    const Ran ran = OnOwnerThread(window, [window, id, killed](Dispatcher& dispatcher) {
        *killed = dispatcher.timers.Kill(window, id);
    });
    // A kill handed to another thread reports only that the window exists.
    return ran == Ran::Queued || (ran == Ran::Here && *killed);
}

} // namespace velqor::win
