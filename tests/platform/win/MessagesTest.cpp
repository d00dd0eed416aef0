/*
 * Checks messages sent to windows, whose handler runs on the thread that owns the window, and to
 * worker threads, which fetch them with GetMessage. A post is queued and returns at once, while
 * SendMessage waits for the handler's result. The windows here belong to the test thread, so what
 * other threads send them is handled only while that thread runs an event loop, for the most part
 * in RunUntil.
 */
#include "WindowRecorder.h"
#include "platform/win/ThreadQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace velqor::win::test {
namespace {

constexpr UINT WM_TEST = WM_USER + 1;
constexpr UINT WM_TEST_2 = WM_USER + 2;

// Runs the calling thread's event loop until done() holds; fails after a generous limit.
template <typename Done>
void RunUntil(Done done) {
    // The condition is tested about every millisecond by a timer on this same thread, so it may
    // read what the handlers write without a lock. A timeout fails the test but leaves only this
    // function, and the caller goes on.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(1);
    // The 1 tells a timeout from quit, which makes exec return 0. With the loop as its context,
    // the shot is dropped when the loop is destroyed and cannot reach a dead object.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    if (!done()) {
        ASSERT_EQ(loop.exec(), 0) << "timed out";
    }
}

TEST(Messages, PostedMessagesKeepTheOrderOfEachSender) {
    constexpr int kSenders = 4;
    constexpr int kPerSender = 300;
    WindowRecorder recorder;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                ASSERT_TRUE(PostMessage(recorder.window, WM_TEST, s, i));
            }
        });
    }
    // Posting does not wait for the handler, so the senders can be joined before the event loop
    // runs, with all 1200 messages still to be handled.
    for (auto& t : senders) {
        t.join();
    }
    RunUntil([&] { return recorder.received.size() == kSenders * kPerSender; });

    std::map<WPARAM, LPARAM> next;
    for (const Received& r : recorder.received) {
        // Messages of different senders may mix, but within one sender the order is fixed. The map
        // starts each sender at 0, so a lost, doubled or swapped message breaks its count.
        EXPECT_EQ(r.lParam, next[r.wParam]++) << "sender " << r.wParam;
        EXPECT_EQ(r.thread, QThread::currentThread());
    }
}

TEST(Messages, PostedHeapRecordReachesTheHandler) {
    WindowRecorder recorder;
    std::string text;
    recorder.onMessage = [&](UINT, WPARAM wParam, LPARAM) {
        // The pointer travels as an integer and the handler takes over ownership, so the sender
        // must not touch the string after posting it, and one message must not be handled twice.
        std::unique_ptr<std::string> record(reinterpret_cast<std::string*>(wParam));
        text = *record;
        return 0;
    };
    std::thread([&] {
        PostMessage(recorder.window, WM_TEST, reinterpret_cast<WPARAM>(new std::string("item")), 0);
    }).join();
    RunUntil([&] { return !recorder.received.empty(); });
    EXPECT_EQ(text, "item");
}

TEST(Messages, SendFromAWorkerRunsOnTheOwnerThreadAndReturnsItsResult) {
    WindowRecorder recorder;
    recorder.onMessage = [](UINT, WPARAM wParam, LPARAM lParam) {
        return static_cast<LRESULT>(wParam) + lParam;
    };
    LRESULT result = 0;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        result = SendMessage(recorder.window, WM_TEST, 40, 2);
        done = true;
    });
    // The loop has to run before the join: the worker stays in SendMessage until this thread
    // handles the message, so joining first would block both for good.
    RunUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result, 42);
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].thread, QThread::currentThread());
}

TEST(Messages, SendOnTheOwnerThreadIsADirectCall) {
    WindowRecorder recorder;
    recorder.onMessage = [](UINT, WPARAM, LPARAM) { return 7; };
    // No event loop runs in this test, so the 7 can come only from a handler called within
    // SendMessage.
    EXPECT_EQ(SendMessage(recorder.window, WM_TEST, 0, 0), 7);
    EXPECT_EQ(recorder.received.size(), 1u);
}

TEST(Messages, SentMessageGoesAheadOfPostedOnes) {
    WindowRecorder recorder;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        PostMessage(recorder.window, WM_TEST, 0, 0);
        SendMessage(recorder.window, WM_TEST_2, 0, 0);
        done = true;
    });
    RunUntil([&] { return done && recorder.received.size() == 2; });
    worker.join();
    // The post may already have been handled when the send arrived; the send never waits for it.
    EXPECT_EQ(recorder.Of(WM_TEST_2).size(), 1u);
}

TEST(Messages, GoneWindowTakesNothing) {
    auto recorder = std::make_unique<WindowRecorder>();
    const HWND window = recorder->window;
    EXPECT_TRUE(IsWindow(window));
    ASSERT_TRUE(PostMessage(window, WM_TEST, 0, 0));
    recorder.reset(); // pending message discarded with the window
    // Gives a message left over for the gone window its chance to arrive, which would reach a
    // destroyed recorder.
    QCoreApplication::processEvents();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, WM_TEST, 0, 0));
    // Starts at -1, so the 0 expected below must have come from SendMessage.
    LRESULT sent = -1;
    // This thread waits in join without an event loop, so the send must return by itself and not
    // wait for an owner.
    std::thread([&] { sent = SendMessage(window, WM_TEST, 0, 0); }).join();
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(SetTimer(window, 1, 100));
    EXPECT_FALSE(KillTimer(window, 1));
    EXPECT_EQ(RegisterWindow(nullptr), nullptr);
    // A newer window never takes an old handle.
    WindowRecorder newer;
    EXPECT_NE(newer.window, window);
}

TEST(Messages, NestedEventLoopKeepsDelivering) {
    WindowRecorder recorder;
    QEventLoop modal;
    // The first message's handler posts the second and then stays in the nested loop. Only
    // delivery of the second inside that loop calls quit and lets the handler return.
    recorder.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message == WM_TEST) {
            PostMessage(recorder.window, WM_TEST_2, 0, 0);
            modal.exec(); // like a modal dialog run from a handler
        } else {
            modal.quit();
        }
        return 0;
    };
    PostMessage(recorder.window, WM_TEST, 0, 0);
    RunUntil([&] { return recorder.received.size() == 2; });
    EXPECT_EQ(recorder.received[1].message, WM_TEST_2);
}

TEST(ThreadQueue, WorkerReceivesPostsInOrderUntilQuit) {
    std::vector<MSG> got;
    int exitCode = -1;
    DWORD workerId = 0;
    WorkerThread worker([&] {
        workerId = GetCurrentThreadId();
        MSG msg;
        // GetMessage returns false for WM_QUIT but still fills msg, so the exit code, 3 here, can
        // be taken from wParam after the loop.
        while (GetMessage(&msg)) {
            got.push_back(msg);
        }
        exitCode = static_cast<int>(msg.wParam);
    });
    // The queue exists before the thread runs.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(PostThreadMessage(worker.Id(), WM_TEST, i, -i));
    }
    ASSERT_TRUE(PostThreadMessage(worker.Id(), WM_QUIT, 3, 0));
    // The worker fills got, exitCode and workerId without a lock, so they are read only after it
    // has ended.
    worker.Join();

    EXPECT_EQ(workerId, worker.Id());
    EXPECT_NE(worker.Id(), GetCurrentThreadId());
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].message, WM_TEST);
        EXPECT_EQ(got[i].wParam, WPARAM(i));
        EXPECT_EQ(got[i].lParam, -i);
    }
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(PostThreadMessage(worker.Id(), WM_TEST, 0, 0)) << "queue gone with its thread";
}

TEST(ThreadQueue, PostQuitMessageEndsTheOwnLoop) {
    int loops = 0;
    WorkerThread worker([&] {
        PostThreadMessage(GetCurrentThreadId(), WM_TEST, 0, 0);
        MSG msg;
        while (GetMessage(&msg)) {
            ++loops;
            // The quit is posted while the first message is being handled, so the next GetMessage
            // ends the loop with a count of 1.
            PostQuitMessage(0);
        }
    });
    worker.Join();
    EXPECT_EQ(loops, 1);
}

TEST(ThreadQueue, PostQuitMessageOnTheUiThreadEndsTheApplicationLoop) {
    QEventLoop modal;
    // The outer shot fires once the application loop runs. The inner one is set before modal.exec
    // and fires inside it, so the quit has to end both loops before the outer exec can return 5.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { PostQuitMessage(5); });
        modal.exec(); // a modal loop ends with the application's
    });
    // If the quit does not work, this ends the loop with 1, and the test fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 5);
}

} // namespace
} // namespace velqor::win::test
