// Idle cost of the receiver monitors on the real clock: three receiver kinds, each with eleven
// polled input interfaces (33 poll threads waiting for reports) or one, no mouse reporting.
// Reported as the process's CPU time (user + system, getrusage) in percent of one core.

#include "emulator/EmulatedMainWindow.h"
#include "emulator/FakeHidBackend.h"
#include "link/receivers/ReceiverMonitors.h"
#include "link/receivers/ReceiverPages.h"
#include "platform/win/VirtualClock.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace velqor {
namespace {

// Answers every page lookup with null, so the monitors get no device link from here.
struct NoPages final : ReceiverPages {
    DeviceLink* PageLink(int) override { return nullptr; }
    void ShowDeviceContainer(int) override {}
};

// Swallows messages and timer requests, so work the monitors ask of their host adds nothing to the
// measured time.
struct NoHost final : LinkHost {
    void Post(win::UINT, win::WPARAM, win::LPARAM) override {}
    void SetTimer(win::UINT_PTR, win::UINT) override {}
    void KillTimer(win::UINT_PTR) override {}
};

// RUSAGE_SELF covers all threads of the process, so the poll threads are counted although the
// measuring thread sleeps. Whole seconds and microseconds are joined: 2 s and 500000 us give 2.5.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PlugInputs(emulator::FakeHidBackend& backend, int perKind) {
    for (const ReceiverKind& kind : kReceiverKinds) {
        for (int i = 0; i < perKind; ++i) {
            emulator::UsbCollectionFacts facts;
            facts.vendorId = kind.ids.vid;
            facts.productId = kind.ids.pid;
            facts.interfaceNumber = 1;
            // The index keeps the ports of one kind apart; its inputs otherwise carry the same
            // ids, interface number and usage.
            facts.port = "5-" + std::to_string(kind.link) + "." + std::to_string(i);
            facts.usagePage = kind.input.usagePage;
            facts.usage = kind.input.usage;
            facts.release = kind.input.releaseLowByte.value_or(0);
            emulator::EmulatedInterface input;
            input.info = emulator::UsbCollection(facts);
            input.timedReadsOnProgramClock = true;
            backend.Add(std::move(input));
        }
    }
}

void BM_IdleReceiverPolling(benchmark::State& state) {
    auto backend = std::make_shared<emulator::FakeHidBackend>();
    // Locals are destroyed in reverse order, so the monitors go before the host and pages they
    // were given, and before this scope ends.
    emulator::ScopedBackend scoped(backend);
    PlugInputs(*backend, static_cast<int>(state.range(0)));
    NoPages pages;
    NoHost host;
    ReceiverMonitors monitors(pages, host);
    // The inputs are already plugged in at this point, so the monitors start with the full set
    // present.
    monitors.StartAll();
    double percent = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        // CPU time is read outside the wall-clock readings at both ends. For example, 0.06 s of
        // CPU time over 3 s gives 2 percent; several busy threads together can exceed 100.
        percent = 100.0 * (CpuSeconds() - cpuBefore) / wall;
    }
    // One monitor's count stands for all three, which holds because PlugInputs gives every kind
    // the same number. The minimum caps it at the slots a monitor polls.
    state.counters["poll_threads"] =
        3.0 * std::min(ReceiverMonitor::kPolledSlots, monitors.Monitor(LINK_RECEIVER).OsdCount());
    state.counters["cpu_percent_of_one_core"] = percent;
    // Comes after the counters, which still query a monitor.
    monitors.Shutdown();
}
// The argument: polled input interfaces per receiver kind.
BENCHMARK(BM_IdleReceiverPolling)->Arg(11)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace velqor

BENCHMARK_MAIN();
