/*
 * Measures the processor cost of preparing settings for a mouse, with no device involved: one
 * benchmark turns a whole profile into packets, the other compares two profile records for
 * differences. Both start from the same kind of profile, filled with macros before the timed loop,
 * so filling it isn't measured. The packets are only collected in a vector and never sent.
 */
#include "link/protocol/ChangeDetection.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/MacroPages.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace velqor {
namespace {

const ModelDescriptor& Model(int number) {
    return *ModelByNumber(number);
}

// A default profile whose 18 buttons each run a macro of 230 mixed actions.
ProfileRecord ProfileWithFullMacros(int number) {
    ProfileRecord record(Model(number));
    ResetProfile(record, Model(number));
    // The generic lambda lets one body fill whichever profile layout Visit passes for the model.
    record.Visit([](auto& profile) {
        for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
            auto& key = profile.keys[slot];
            key.functionCode = FN_MACRO;
            key.actionCount = kMacroActionCount;
            for (std::size_t i = 0; i < kMacroActionCount; ++i) {
                auto& action = key.actions[i];
                action.kind = static_cast<std::uint8_t>(i % 3);
                action.code = 4;
                // Spreads the delays while keeping them within 16 bits: i = 221 gives 59891, and i
                // = 222 gives 60162, which wraps to 162.
                action.delay = static_cast<std::uint16_t>(i * 271 % 60000);
                action.x = static_cast<std::int32_t>(i);
                // The cast comes before the minus sign because i is unsigned; negating it first
                // would wrap to a huge value instead of giving -5 for i = 5.
                action.y = -static_cast<std::int32_t>(i);
            }
        }
    });
    return record;
}

// Every packet of a full write, macro pages counted first and then built, as an apply does.
void BM_FullApplyPacketsModel9(benchmark::State& state) {
    const ModelDescriptor& model = Model(9);
    const ProfileRecord record = ProfileWithFullMacros(9);
    std::vector<DevicePacket> packets;
    for (auto _ : state) {
        // clear() keeps the vector's storage, so later passes mostly measure packet building
        // rather than reallocation.
        packets.clear();
        int pageCount = 0;
        for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
            pageCount += CountMacroPages(model, record, slot);
        }
        packets.push_back(BuildApplyMarkPacket());
        packets.push_back(BuildDpiPacket(model, record));
        packets.push_back(BuildLightingPacket(model, record));
        packets.push_back(BuildPollingRatePacket(model, record));
        packets.push_back(BuildOptionPairPacket(model, record));
        packets.push_back(BuildKeyMapPacket(model, record));
        for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
            const auto pages = BuildMacroPages(model, record, slot);
            packets.insert(packets.end(), pages.begin(), pages.end());
        }
        // Nothing else in the loop uses the count, so without this the compiler could drop the
        // counting.
        benchmark::DoNotOptimize(pageCount);
        benchmark::DoNotOptimize(packets.data());
    }
    // Holds the size from the last pass, since each pass empties the vector before filling it.
    state.counters["packets"] = static_cast<double>(packets.size());
}
BENCHMARK(BM_FullApplyPacketsModel9)->Unit(benchmark::kMicrosecond);

// Two equal model-11 records: every compared byte is read.
void BM_FindChangedSectionsModel11(benchmark::State& state) {
    const ProfileRecord last = ProfileWithFullMacros(11);
    const ProfileRecord current = last;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindChangedSections(current, last));
    }
}
BENCHMARK(BM_FindChangedSectionsModel11)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velqor

BENCHMARK_MAIN();
