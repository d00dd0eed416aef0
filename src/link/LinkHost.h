#pragma once

// What the link asks of the main window: messages posted to it and timers set on it. Every
// call may come from any thread.

#include "platform/win/Messages.h"

namespace velqor {

class LinkHost {
public:
    virtual void Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) = 0;
    virtual void SetTimer(win::UINT_PTR id, win::UINT elapseMs) = 0;
    virtual void KillTimer(win::UINT_PTR id) = 0;

protected:
    ~LinkHost() = default;
};

// The program's host: the main window's queue and timers.
class WindowLinkHost final : public LinkHost {
public:
    explicit WindowLinkHost(win::HWND window)
        : window_(window) {}

    void Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        win::PostMessage(window_, message, wParam, lParam);
    }
    void SetTimer(win::UINT_PTR id, win::UINT elapseMs) override {
        win::SetTimer(window_, id, elapseMs);
    }
    void KillTimer(win::UINT_PTR id) override { win::KillTimer(window_, id); }

private:
    win::HWND window_;
};

} // namespace velqor
