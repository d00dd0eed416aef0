// One hooked event handled while recording, on the program's real clock.

#include "macros/MacroRecorder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velqor;

// Presses and releases of A to Z; the working copy starts again when a recording fills it.
void BM_RecordOneHookedEvent(benchmark::State& state) {
    const ModelDescriptor& model = Model(static_cast<int>(state.range(0)));
    NoKeyboardLayout layout;
    RecorderMemory memory;
    MacroWorkingCopy edit;
    MacroRecorder recorder(model, edit, layout, memory);
    recorder.delayMode = DELAY_MEASURED;
    std::uint32_t event = 0;
    for (auto _ : state) {
        if (!recorder.IsRecording()) {
            state.PauseTiming();
            ClearWorkingCopy(edit);
            recorder.StartRecording(10);
            state.ResumeTiming();
        }
        const win::WPARAM key = 0x41 + (event / 2) % 26;
        benchmark::DoNotOptimize(recorder.RecordInputEvent(key, event % 2));
        ++event;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordOneHookedEvent)->Arg(9)->Arg(11);

} // namespace
