// Loading and saving a "pro.data" of 100 model-11 profiles (about 16 MB), and raw record compares.

#include "model/Log.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileStorage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velqor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProfiles = 100;

// Gives each benchmark run its own new directory holding a saved profile file, so loading has
// something to read, and deletes the directory afterwards.
struct Fixture {
    Fixture() {
        // VELQOR_BENCH_DIR picks the file system to measure on (default: the temporary folder).
        const char* root = std::getenv("VELQOR_BENCH_DIR");
        const fs::path base = root ? fs::path(root) : fs::temp_directory_path();
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string pattern = (base / "velqor-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        for (std::size_t i = 0; i < kProfiles; ++i) {
            CreateDefaultProfile(model, profiles, u"Profile");
        }
        SaveProfileData(model, folder, profiles, header);
    }
    ~Fixture() { fs::remove_all(folder); }

    // Must stay declared before header: members are initialised in declaration order, and header
    // is built from model.
    const ModelDescriptor& model = Model(11);
    fs::path folder;
    ProfileList profiles;
    ProfileFileHeader header{model};
};

void BM_SaveProfileData(benchmark::State& state) {
    // The constructor has already saved once, so the timed saves all write over an existing file.
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveProfileData(f.model, f.folder, f.profiles, f.header));
    }
    // Throughput comes from the file's real size on disk: 10 passes over a 16 MB file count as 160
    // MB. The size must be read while the fixture, and so its folder, still exists.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(fs::file_size(ProfileDataPath(f.folder, f.model))));
}
BENCHMARK(BM_SaveProfileData)->Unit(benchmark::kMillisecond);

void BM_LoadProfileData(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // A new list and header each pass keep profiles from piling up. Their destruction falls
        // inside the measured time.
        ProfileList loaded;
        ProfileFileHeader header(f.model);
        benchmark::DoNotOptimize(LoadProfileData(f.model, f.folder, loaded, header, u"Profile"));
        // An incomplete load would finish sooner and look like a speed gain, so it is reported as
        // an error.
        if (loaded.size() != kProfiles) {
            state.SkipWithError("profiles lost");
        }
    }
}
BENCHMARK(BM_LoadProfileData)->Unit(benchmark::kMillisecond);

ProfileRecord DefaultRecord(const ModelDescriptor& model) {
    ProfileRecord record(model);
    ResetProfile(record, model);
    return record;
}

void BM_CompareRecords(benchmark::State& state) {
    const ProfileRecord a = DefaultRecord(Model(11));
    // An exact copy, so no difference can end the comparison early.
    const ProfileRecord b(a);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
    }
}
BENCHMARK(BM_CompareRecords)->Unit(benchmark::kMicrosecond);

void BM_CompareKeyRecordsOneByOne(benchmark::State& state) {
    const ModelDescriptor& model = Model(11);
    const ProfileRecord a = DefaultRecord(model);
    const ProfileRecord b(a);
    for (auto _ : state) {
        int same = 0;
        for (std::size_t slot = 0; slot < kKeySlotCount; ++slot) {
            // Slot 2, for instance, starts two record sizes past keyRecordOffset. Adding up the
            // results instead of stopping at a mismatch makes every slot's comparison count.
            same += a.SameBytes(b, model.keyRecordOffset + slot * model.keyRecordSize,
                                model.keyRecordSize);
        }
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_CompareKeyRecordsOneByOne)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velqor
