// Wall time of a whole apply on the emulated cable, on a virtual clock: the pauses the mouse
// needs cost no wall time there, so what is measured is the link's own work per apply (packets,
// record copies, locking, thread hand-overs, the emulated transfers).

#include "emulator/EmulatedCableMouse.h"
#include "emulator/EmulatedMainWindow.h"
#include "emulator/FakeHidBackend.h"
#include "link/DeviceLink.h"
#include "link/DeviceRequest.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"
#include "model/WindowMessages.h"
#include "platform/win/VirtualClock.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace velqor {
namespace {

// Builds the model's default record. With macros, its first six key slots each become a 60-action
// macro, 360 actions in all, whose kinds alternate 0, 1, 0, 1 and whose delays are all 20.
ProfileRecord Profile(int number, bool macros) {
    const ModelDescriptor& model = *ModelByNumber(number);
    ProfileRecord record(model);
    ResetProfile(record, model);
    if (macros) {
        record.Visit([](auto& p) {
            for (std::size_t slot = 0; slot < 6; ++slot) {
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

void BM_CableFullApply(benchmark::State& state) {
    const int number = static_cast<int>(state.range(0));
    const bool macros = state.range(1) != 0;
    const ModelDescriptor& model = *ModelByNumber(number);

    win::VirtualClock clock;
    // The clock is installed before the inner block creates the link and taken out after that
    // block has destroyed it, so the link never outlives the clock it runs on.
    win::SetClock(&clock);
    {
        auto backend = std::make_shared<emulator::FakeHidBackend>();
        emulator::ScopedBackend scoped(backend);
        emulator::EmulatedMainWindow window(clock);
        emulator::EmulatedCableMouse mouse(backend, model);
        mouse.Plug();
        auto link = std::make_unique<DeviceLink>(model, window, [](const SessionState&) {});
        window.Attach(link.get());
        {
            const auto s = link->Session().Lock();
            // The record must be pushed before Current() is dereferenced. The block then releases
            // the session lock ahead of Start().
            s->profiles.push_back(std::make_unique<ProfileRecord>(Profile(number, macros)));
            s->lastWritten = *s->Current();
        }
        link->Start();
        window.RunFor(120000); // the start-up apply, if any

        std::int64_t pauses = 0;
        for (auto _ : state) {
            // The temporary lock ends with this statement, so it is not held while the request is
            // handled. The flag is set again for each iteration.
            link->Session().Lock()->apply.fullWrite = true;
            window.ClearMessages();
            const std::int64_t start = clock.Now();
            link->OnPageMessage(model.MessageId(page_message::WM_DEVICE_REQUEST), REQ_APPLY, 0);
            clock.Advance(120000);
            const auto progress = window.MessagesOf(WM_APPLY_PROGRESS);
            // Virtual time from the request to the last progress message: a start at 120000 and a
            // last message at 121800 give 1800. Without any message it is 0, and the counter keeps
            // only the final iteration's value.
            pauses = progress.empty() ? 0 : progress.back().timeMs - start;
            window.Pump();
            mouse.ClearLog();
        }
        state.counters["pauses_ms"] = static_cast<double>(pauses);

        // Shutting down needs the virtual clock to be still installed; the link then goes before
        // the window and mouse.
        emulator::ShutDownOnVirtualTime(*link, clock);
        link.reset();
    }
    win::SetClock(nullptr);
}

// Six runs: models 2, 9 and 11, each without and with macros.
BENCHMARK(BM_CableFullApply)
    ->ArgsProduct({{2, 9, 11}, {0, 1}})
    ->ArgNames({"model", "macros"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velqor

BENCHMARK_MAIN();
