#pragma once

// A settings sub-page of a shown device page, whose requests and debounce timers go to a
// stand-in for the main window that logs them on the virtual clock.

#include "pages/PageFixture.h"
#include "platform/win/Messages.h"

#include <functional>
#include <vector>

namespace velqor::test {

// Logs what a sub-page posts to its main window. A timer ends at its first expiry, as the
// page's debounce handler ends it, unless keepTimer (when set) says it runs on.
class MainWindowSpy final : public win::MessageHandler {
public:
    struct Logged {
        std::int64_t timeMs;
        win::UINT message;
        win::WPARAM wParam;
    };

    explicit MainWindowSpy(const win::Clock& clock)
        : clock(clock)
        , window(win::RegisterWindow(this)) {}
    ~MainWindowSpy() { win::UnregisterWindow(window); }

    win::LRESULT HandleWindowMessage(win::UINT message, win::WPARAM wParam, win::LPARAM) override {
        log.push_back({clock.Now(), message, wParam});
        if (message == win::WM_TIMER && !(keepTimer && keepTimer(wParam)))
            win::KillTimer(window, wParam);
        return 0;
    }
    // The messages of one id (and wParam), in order.
    std::vector<Logged> Of(win::UINT message, win::WPARAM wParam) const {
        std::vector<Logged> found;
        for (const Logged& entry : log) {
            if (entry.message == message && entry.wParam == wParam)
                found.push_back(entry);
        }
        return found;
    }

    const win::Clock& clock;
    std::function<bool(win::UINT_PTR)> keepTimer;
    win::HWND window;
    std::vector<Logged> log;
};

// The sub-pages play the links' part themselves: their page has no mouse.
template <class SubPage>
class SubPageTest : public PageTest {
protected:
    SubPageTest() { connected = false; }

    // Opens the device page of a model on its sub-page of the tab and kind given.
    SubPage& OpenSubPage(int number, const char* name) {
        OpenPage(number);
        subPage = Get<SubPage>(Name(name));
        EXPECT_NE(subPage, nullptr);
        if (subPage)
            subPage->mainWindow = spy.window;
        dui::driver::Layout(Manager());
        return *subPage;
    }
    const ModelDescriptor& Descriptor() const { return velqor::Model(model); }
    // How many times the sub-page asked for a request, so far.
    std::size_t Requests(DeviceRequest request) {
        QCoreApplication::processEvents();
        return spy.Of(Descriptor().MessageId(page_message::WM_DEVICE_REQUEST), request).size();
    }
    // With the real main window: the device thread sends and saves what a slider drag changed
    // once the page's debounce has ended, and not before.
    void ExpectSavedAfterDebounce(const QString& slider, int dx) {
        subPage->mainWindow = window->GetHWND();
        const QByteArray stored = StoredProfiles();
        ASSERT_TRUE(dui::driver::Drag(Manager(), slider, dx, 0));
        Advance(499);
        clock.Settle();
        EXPECT_EQ(StoredProfiles(), stored);
        Advance(1);
        clock.Settle();
        EXPECT_NE(StoredProfiles(), stored) << "the device thread ran the request and saved";
    }
    std::vector<MainWindowSpy::Logged> Timers(int offset) {
        QCoreApplication::processEvents();
        return spy.Of(win::WM_TIMER, Descriptor().TimerId(offset));
    }

    MainWindowSpy spy{clock};
    SubPage* subPage = nullptr;
};

} // namespace velqor::test
