// A whole apply on each link of the emulator, on a virtual clock: the pauses the mouse needs
// cost no wall time there, so the wall time measured is the link's own work per apply (packets,
// record copies, locking, thread hand-overs, the emulated transfers and replies). The mouse
// answers every write at once.
//
// Counters, per apply: virtual_ms, the virtual time it took; pauses_ms, the pauses it should
// take, summed here from its packets and the links' pause table; virtual_minus_pauses_ms.
// idle_ms: the wall time of the same virtual span with nothing to send, which on the receivers
// is the clock stepping through their 10 ms polls; own_ms: wall time minus idle_ms;
// device_cpu_ms: the CPU time of the model's device thread; clock_steps: the due times the
// virtual clock stopped at, each a round of thread wake-ups that the wall time includes.

#include "emulator/EmulatedCableMouse.h"
#include "emulator/EmulatedPages.h"
#include "emulator/FakeGattPlatform.h"
#include "link/DeviceRequest.h"
#include "link/ble/PageGattLink.h"
#include "link/events/DeviceEvent.h"
#include "link/protocol/MacroPages.h"
#include "link/protocol/OledImagePages.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"
#include "model/WindowMessages.h"
#include "platform/hid/DevicePath.h"
#include "platform/win/ThreadQueue.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <time.h>

namespace velqor {
namespace {

constexpr std::size_t kMacroButtons = 6;
// The Bluetooth LE link subscribes its notifications 2000 ms after it came up.
constexpr std::int64_t kBleSubscribeWaitMs = 2100;

ProfileRecord Profile(const ModelDescriptor& model, bool macros) {
    ProfileRecord record(model);
    ResetProfile(record, model);
    if (macros) {
        record.Visit([](auto& p) {
            for (std::size_t slot = 0; slot < kMacroButtons; ++slot) {
                auto& key = p.keys[slot];
                key.functionCode = FN_MACRO;
                key.actionCount = 60;
                for (std::size_t i = 0; i < key.actionCount; ++i) {
                    key.actions[i].code = 4;
                    key.actions[i].kind = static_cast<std::uint8_t>(i % 2);
                    key.actions[i].delay = 20;
                }
            }
        });
    }
    return record;
}

// The pauses in ms that one packet of each kind costs on a link when every write is answered
// at once: the 2.4 GHz receiver acknowledges during the pause after the first write (or pass),
// the 4K-handshake receiver sends its first and completion replies to the first frame (or pass).
struct PacketPauses {
    int ordinary;
    int pollingRate;
    int macroPage;
    int oledReport;
};

PacketPauses PausesOn(LinkKind link, int model) {
    // The wireless pauses that differ by model: 2.4 GHz after an ordinary write and after a
    // macro-page report; 4K macro-page passes, pause after each frame and after each pass.
    struct {
        int receiver, receiverMacro, passes4k, frame4k, pass4k;
    } m{500, 200, 2, 50, 1000};
    if (model == 1 || (model >= 3 && model <= 5)) {
        m = {500, 200, 1, 200, 500};
    } else if (model == 2) {
        m = {200, 200, 2, 200, 1000};
    } else if (model == 11) {
        m = {400, 400, 2, 200, 1000};
    }
    switch (link) {
    case LINK_WIRED:
        return {300, 300, 2 * 300, 100};
    case LINK_RECEIVER:
        return {m.receiver, m.receiver, 3 * m.receiverMacro, 0};
    case LINK_4K:
        return {500, 500, m.passes4k * (2 * m.frame4k + m.pass4k), 0};
    case LINK_4K_HANDSHAKE:
        return {50 + 50, 50 + 50, 2 * (50 + 50) + 50 + 100, 0};
    case LINK_BLE:
        return {200, 0, 200, 0}; // the polling rate is not written to Bluetooth LE
    }
    return {};
}

// The pauses the sender prescribes for a whole full apply of the record over the link.
std::int64_t PrescribedPauses(LinkKind link, const ModelDescriptor& model,
                              const ProfileRecord& record) {
    // Mark, DPI, lighting, polling rate, option pair, key map; the OLED models add the
    // vibration strength and a closing mark, and the picture over the cable.
    const int packets = model.hasOledPage ? 8 : 6;
    int macroPages = 0;
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        const auto code = record.Visit([&](const auto& p) { return p.keys[slot].functionCode; });
        if (code == FN_MACRO || code == FN_LEFT_MACRO) {
            macroPages += CountMacroPages(model, record, slot);
        }
    }
    const int oledReports = model.hasOledPage && link == LINK_WIRED
                                ? static_cast<int>(kOledImagePageCount * kOledReportsPerPage)
                                : 0;
    const PacketPauses p = PausesOn(link, model.number);
    return std::int64_t{packets - 1} * p.ordinary + p.pollingRate +
           std::int64_t{macroPages} * p.macroPage + std::int64_t{oledReports} * p.oledReport;
}

std::uint16_t BlePid(const ModelDescriptor& model) {
    return static_cast<std::uint16_t>(
        std::stoul(std::string(model.blePathMatch.pidToken.substr(4)), nullptr, 16));
}

// The path of the mouse's HID-over-GATT interface, as the device notifications name it.
std::string HidArrivalPath(const emulator::FakeBleMouse& mouse) {
    hid::DevicePath path;
    path.bus = hid::DeviceBus::Bluetooth;
    path.vendorId = mouse.pnpId->vendorId;
    path.productId = mouse.pnpId->productId;
    path.release = mouse.pnpId->productVersion;
    for (const char c : mouse.address) {
        if (c != ':') {
            path.address += c;
        }
    }
    path.instanceKey = hid::InstanceKeyFor(mouse.address);
    return hid::FormatDevicePath(path);
}

// One model's page with its mouse on one link, the link up and its first apply done.
class LinkRig {
public:
    LinkRig(LinkKind link, const ModelDescriptor& model, const ProfileRecord& profile)
        : model_(model) {
        if (link == LINK_WIRED) {
            cable_ = std::make_unique<emulator::EmulatedCableMouse>(pages_.backend, model);
            cable_->Plug();
        }
        page_ = &pages_.AddPage(model.number, &profile);
        const win::DWORD deviceThread = page_->DeviceThreadId();
        page_->Session().SetSaveFunction([this, deviceThread](const SessionState&) {
            if (!haveCpuClock_ && win::GetCurrentThreadId() == deviceThread &&
                pthread_getcpuclockid(pthread_self(), &deviceCpuClock_) == 0) {
                haveCpuClock_ = true;
            }
        });
        // The battery report that brings the first apply on models 2 and 11.
        const std::vector<std::uint8_t> battery{model.tag, model.batteryEventType, 80, 0};
        if (link == LINK_WIRED) {
            cable_->SendEvent(battery[1], battery[2]);
            // The cable's reports reach the window in real time.
            pages_.window.WaitForMessage(model.MessageId(page_message::WM_DRIVER_EVENT));
        } else if (link == LINK_BLE) {
            emulator::FakeBleMouse mouse;
            mouse.pnpId = ble::PnpId{2, 0x045E, BlePid(model), 0x0001};
            gattPlatform_.AddMouse(mouse);
            gatt_ = std::make_unique<PageGattLink>(*page_, gattPlatform_);
            pages_.DeviceChange(hid::DBT_DEVICEARRIVAL, HidArrivalPath(mouse));
            pages_.window.RunFor(kBleSubscribeWaitMs);
            gattPlatform_.Notify(mouse.address, battery);
        } else {
            auto& receiver = pages_.AddReceiver(link, model.number, "3-1");
            receiver.Plug();
            pages_.window.RunFor(ReceiverMonitors::kArrivalWaitMs);
            receiver.SendEvent(battery[1], battery[2]);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Ready() && std::chrono::steady_clock::now() < limit) {
            pages_.window.RunFor(1000);
        }
        if (Ready()) {
            Apply(PrescribedPauses(link, model, profile)); // the device thread shows itself
            Pump();
        }
    }
    ~LinkRig() {
        gatt_.reset();
        for (auto& [index, link] : pages_.links) {
            emulator::ShutDownOnVirtualTime(*link, pages_.clock);
        }
    }

    // The first apply has ended.
    bool Ready() {
        const ApplyFlags flags = page_->Session().Lock()->apply;
        return flags.appliedOnce && !flags.fullWrite;
    }

    // The CPU time the device thread has used so far, in s; none before its first save.
    std::optional<double> DeviceCpuSeconds() const {
        timespec t{};
        if (!haveCpuClock_ || clock_gettime(deviceCpuClock_, &t) != 0) {
            return std::nullopt;
        }
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }

    // One full apply, run on virtual time until its last progress message. Its virtual length
    // in ms, or none when it did not end.
    std::optional<std::int64_t> Apply(std::int64_t expectedMs) {
        page_->Session().Lock()->apply.fullWrite = true;
        pages_.window.ClearMessages();
        const std::int64_t start = pages_.clock.Now();
        page_->OnPageMessage(model_.MessageId(page_message::WM_DEVICE_REQUEST), REQ_APPLY, 0);
        pages_.clock.Advance(expectedMs);
        std::optional<std::int64_t> end = Finished();
        for (int step = 0; !end && step < 60000; ++step) {
            pages_.clock.Advance(10);
            end = Finished();
        }
        return end ? std::optional(*end - start) : std::nullopt;
    }

    std::int64_t ClockSteps() const { return pages_.clock.Steps(); }

    // The same span of virtual time with nothing to send: what the clock's steps and the
    // receiver polling cost on their own.
    void Idle(std::int64_t ms) { pages_.clock.Advance(ms); }

    // The UI thread's share between applies: what the link posted to the window.
    void Pump() {
        pages_.window.Pump();
        if (cable_) {
            cable_->ClearLog();
        }
    }

private:
    // The time of the progress message that reached the announced count.
    std::optional<std::int64_t> Finished() const {
        const auto begin = pages_.window.MessagesOf(WM_APPLY_BEGIN);
        if (begin.empty()) {
            return std::nullopt;
        }
        for (const auto& progress : pages_.window.MessagesOf(WM_APPLY_PROGRESS)) {
            if (progress.wParam == begin.front().wParam) {
                return progress.timeMs;
            }
        }
        return std::nullopt;
    }

    const ModelDescriptor& model_;
    emulator::EmulatedPages pages_;
    std::unique_ptr<emulator::EmulatedCableMouse> cable_;
    emulator::FakeGattPlatform gattPlatform_;
    std::unique_ptr<PageGattLink> gatt_;
    DeviceLink* page_ = nullptr;
    clockid_t deviceCpuClock_{}; // set once on the device thread, before haveCpuClock_
    std::atomic<bool> haveCpuClock_{false};
};

void BM_FullApply(benchmark::State& state, LinkKind link, int number, bool macros) {
    const ModelDescriptor& model = *ModelByNumber(number);
    const ProfileRecord profile = Profile(model, macros);
    const std::int64_t pauses = PrescribedPauses(link, model, profile);

    LinkRig rig(link, model, profile);
    if (!rig.Ready() || !rig.DeviceCpuSeconds()) {
        state.SkipWithError("the link did not come up");
        return;
    }
    using Wall = std::chrono::steady_clock;
    const auto seconds = [](Wall::duration d) { return std::chrono::duration<double>(d).count(); };
    std::int64_t virtualMs = 0;
    double applySeconds = 0;
    double idleSeconds = 0;
    double deviceCpuSeconds = 0;
    std::int64_t clockSteps = 0;
    for (auto _ : state) {
        const double cpuStart = *rig.DeviceCpuSeconds();
        const std::int64_t stepsStart = rig.ClockSteps();
        const auto applyStart = Wall::now();
        const auto length = rig.Apply(pauses);
        const auto applyEnd = Wall::now();
        deviceCpuSeconds += *rig.DeviceCpuSeconds() - cpuStart;
        clockSteps = rig.ClockSteps() - stepsStart;
        if (!length) {
            state.SkipWithError("the apply did not end");
            break;
        }
        virtualMs = *length;
        state.SetIterationTime(seconds(applyEnd - applyStart));
        applySeconds += seconds(applyEnd - applyStart);
        state.PauseTiming();
        const auto idleStart = Wall::now();
        rig.Idle(virtualMs);
        idleSeconds += seconds(Wall::now() - idleStart);
        rig.Pump();
        state.ResumeTiming();
    }
    const auto perApply = benchmark::Counter::kAvgIterations;
    state.counters["idle_ms"] = benchmark::Counter(idleSeconds * 1e3, perApply);
    state.counters["own_ms"] = benchmark::Counter((applySeconds - idleSeconds) * 1e3, perApply);
    state.counters["device_cpu_ms"] = benchmark::Counter(deviceCpuSeconds * 1e3, perApply);
    state.counters["clock_steps"] = static_cast<double>(clockSteps);
    state.counters["virtual_ms"] = static_cast<double>(virtualMs);
    state.counters["pauses_ms"] = static_cast<double>(pauses);
    state.counters["virtual_minus_pauses_ms"] = static_cast<double>(virtualMs - pauses);
}

} // namespace
} // namespace velqor

int main(int argc, char** argv) {
    using namespace velqor;
    struct Case {
        LinkKind link;
        const char* name;
        std::initializer_list<int> models;
    };
    // Every link with model 9; models 2 and 11 where their pauses or packets differ from it.
    const Case cases[] = {
        {LINK_WIRED, "cable", {9, 2, 11}},
        {LINK_RECEIVER, "receiver", {9, 2, 11}},
        {LINK_4K, "4k", {9, 2, 11}},
        {LINK_4K_HANDSHAKE, "4k_handshake", {9}},
        {LINK_BLE, "ble", {9}},
    };
    benchmark::Initialize(&argc, argv);
    for (const bool macros : {false, true}) {
        for (const Case& c : cases) {
            for (const int model : c.models) {
                const std::string name = std::string("BM_FullApply/") + c.name +
                                         "/model:" + std::to_string(model) +
                                         "/macros:" + std::to_string(int{macros});
                benchmark::RegisterBenchmark(name.c_str(), BM_FullApply, c.link, model, macros)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
