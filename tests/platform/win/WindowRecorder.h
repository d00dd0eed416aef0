/*
 * Registers itself as the handler of a window for as long as it lives, keeps each message with the
 * thread that handled it, and passes it on to an optional callback.
 */
#pragma once

// A registered test window that records what reaches it and can react to it.

#include "platform/win/Messages.h"

#include <QThread>
#include <functional>
#include <vector>

namespace velqor::win::test {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QThread* thread;
};

class WindowRecorder : public MessageHandler {
public:
    WindowRecorder()
        : window(RegisterWindow(this)) {}
    ~WindowRecorder() { UnregisterWindow(window); }

    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the callback runs, so the callback already finds the message in
        // received. Without a callback the result is 0.
        received.push_back({message, wParam, lParam, QThread::currentThread()});
        return onMessage ? onMessage(message, wParam, lParam) : 0;
    }

    std::vector<Received> Of(UINT message) const {
        std::vector<Received> result;
        for (const Received& r : received) {
            if (r.message == message) {
                result.push_back(r);
            }
        }
        return result;
    }

    const HWND window;
    std::vector<Received> received;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
};

} // namespace velqor::win::test
