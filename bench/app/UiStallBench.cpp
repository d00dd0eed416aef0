// Longest UI-thread stalls of the hub against the emulated mouse of model 9, on the real clock.
// A watcher thread pings the UI thread every 2 ms; the longest time a ping waited in a scenario
// is the longest stretch in which the UI thread did not get back to its event loop (a modal
// dialog's own loop keeps answering). The emulated Bluetooth stack waits 300 ms in each listing,
// open and descriptor write, as a slow system stack may. Run under a display server
// (xvfb-run -a) or with QT_QPA_PLATFORM=offscreen; prints one line per scenario.

#include "app/shell/Application.h"
#include "app/shell/DeviceBackends.h"
#include "app/shell/MainWnd.h"
#include "emulator/EmulatedLinkMouse.h"
#include "emulator/FakeGattPlatform.h"
#include "emulator/FakeHidBackend.h"
#include "link/DeviceLink.h"
#include "model/ModelTable.h"
#include "pages/PageHost.h"
#include "ui/popups/FileDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace velqor {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int kModel = 9;
constexpr std::int64_t kStackLatencyMs = 300;
constexpr double kFrameMs = 16.0;

class StallWatch {
public:
    StallWatch()
        : thread_([this] { Run(); }) {}
    ~StallWatch() {
        stop_ = true;
        thread_.join();
    }

    void Reset() {
        QCoreApplication::processEvents(); // pings sent before now
        longestUs_ = 0;
    }
    double LongestMs() const { return static_cast<double>(longestUs_) / 1000.0; }

private:
    void Run() {
        while (!stop_) {
            const SteadyClock::time_point sent = SteadyClock::now();
            QMetaObject::invokeMethod(
                &receiver_, [this, sent] { Note(sent); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(2ms);
        }
    }
    void Note(SteadyClock::time_point sent) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - sent)
                .count();
        longestUs_ = std::max<std::int64_t>(longestUs_, waited);
    }

    QObject receiver_; // on the UI thread
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> longestUs_{0};
    std::thread thread_;
};

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Report(const char* scenario, double longestMs) {
    std::printf("%-48s longest stall %7.1f ms%s\n", scenario, longestMs,
                longestMs > kFrameMs ? "  (over 16 ms)" : "");
}

constexpr const char* kLinkNames[] = {"cable", "2.4 GHz receiver", "4K receiver",
                                      "4K-handshake receiver", "Bluetooth LE"};

struct Hub {
    explicit Hub(std::optional<LinkKind> link) {
        gatt->SetCallLatency(kStackLatencyMs);
        if (link) {
            mouse = std::make_unique<emulator::EmulatedLinkMouse>(hid, gatt, *ModelByNumber(kModel),
                                                                  *link);
            mouse->Plug();
        }
    }
    ~Hub() {
        if (window)
            window->StopBackgroundWork();
        window.reset();
        mouse.reset();
    }

    std::shared_ptr<emulator::FakeHidBackend> hid = std::make_shared<emulator::FakeHidBackend>();
    std::shared_ptr<emulator::FakeGattPlatform> gatt =
        std::make_shared<emulator::FakeGattPlatform>();
    InstalledDeviceBackends installed{DeviceBackends{hid, gatt}};
    std::unique_ptr<emulator::EmulatedLinkMouse> mouse;
    std::unique_ptr<CMainWnd> window;
};

// The window is made and shown; returns the time that took on the UI thread.
double OpenWindow(Hub& hub) {
    QElapsedTimer timer;
    timer.start();
    hub.window = std::make_unique<CMainWnd>();
    hub.window->CreateMainWindow();
    hub.window->CenterWindow();
    hub.window->ShowWindow(true);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void EachLink(StallWatch& watch) {
    char name[96];
    for (int k = LINK_WIRED; k <= LINK_BLE; ++k) {
        const auto link = static_cast<LinkKind>(k);
        Hub hub(link);
        const double windowMs = OpenWindow(hub);
        std::printf("%-48s %7.1f ms before the first paint\n",
                    (std::string("window made, ") + kLinkNames[k]).c_str(), windowMs);
        watch.Reset();
        RunFor(6000); // link up, subscription, first apply
        std::snprintf(name, sizeof name, "start-up after the window, %s", kLinkNames[k]);
        Report(name, watch.LongestMs());

        watch.Reset();
        hub.window->Page(kModel).SelectProfile(0); // a full apply
        RunFor(8000);
        std::snprintf(name, sizeof name, "full apply, %s", kLinkNames[k]);
        Report(name, watch.LongestMs());

        hub.window->Page(kModel).SelectProfile(0);
        RunFor(300);
        QElapsedTimer exit;
        exit.start();
        hub.window->StopBackgroundWork();
        std::printf("%-48s %7.1f ms to stop every thread\n",
                    (std::string("exit during an apply, ") + kLinkNames[k]).c_str(),
                    static_cast<double>(exit.nsecsElapsed()) / 1e6);
        hub.window.reset();
    }
}

void ReceiverComesAndGoes(StallWatch& watch) {
    Hub hub(std::nullopt);
    OpenWindow(hub);
    RunFor(500);
    emulator::EmulatedLinkMouse mouse(hub.hid, hub.gatt, *ModelByNumber(kModel), LINK_RECEIVER);
    watch.Reset();
    for (int round = 0; round < 10; ++round) {
        mouse.Plug();
        RunFor(2500);
        mouse.Unplug();
        RunFor(500);
    }
    Report("receiver plugged and removed 10 times", watch.LongestMs());
}

void ProfilesOnTheCable(StallWatch& watch) {
    Hub hub(LINK_WIRED);
    OpenWindow(hub);
    RunFor(3000);
    PageHost& page = hub.window->Page(kModel);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("profile.pro"));
    SetFileChooser([file](const FileDialogRequest&) { return file; });
    page.ExportProfile();
    watch.Reset();
    page.ImportProfile();
    RunFor(500);
    Report("profile import", watch.LongestMs());

    watch.Reset();
    while (page.Link()->Session().Lock()->profiles.size() < 100) {
        page.CopyProfile();
        QCoreApplication::processEvents();
    }
    RunFor(500);
    Report("99 profile copies", watch.LongestMs());
    watch.Reset();
    page.ClearAppSlot(0); // saves on the UI thread
    RunFor(200);
    Report("saving 100 profiles", watch.LongestMs());
    SetFileChooser(nullptr);
}

} // namespace
} // namespace velqor

int main(int argc, char* argv[]) {
    QTemporaryDir data;
    qputenv("VELQOR_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    if (!velqor::SetupSkin(QStringLiteral(VELQOR_BUILT_RES_DIR)))
        return 1;
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    velqor::StallWatch watch;
    velqor::EachLink(watch);
    velqor::ReceiverComesAndGoes(watch);
    velqor::ProfilesOnTheCable(watch);
    return 0;
}
