// "macro.data" from untrusted bytes: the load with its repairs, then buttons of every kind
// brought in step with what was loaded, and their macro pages built.

#include "RecordMutator.h"
#include "link/protocol/MacroPages.h"
#include "model/FunctionCodes.h"
#include "model/KeyMacroSync.h"
#include "model/Log.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileDefaults.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace velqor;

// Each button names the directory and macro of one loaded record, or nothing.
void BindButtons(ProfileRecord& record, const MacroLibrary& library, const std::uint8_t* data,
                 std::size_t size) {
    record.Visit([&](auto& p) {
        for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
            const std::uint8_t pick = size == 0 ? 0 : data[slot % size];
            auto& key = p.keys[slot];
            key.functionCode = (pick & 1) ? FN_MACRO : FN_LEFT_MACRO;
            if (!library.empty() && (pick & 2)) {
                const MacroEntry& macro = *library[pick % library.size()];
                SetText(key.macroDirectory, macro.Directory());
                SetText(key.macroName, macro.Name());
            }
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (SetLogSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    if (size < 1) {
        return 0;
    }
    const ModelDescriptor& model = kModelTable[data[0] % kModelCount];
    static const auto folder = std::filesystem::temp_directory_path() /
                               ("velqor-macro-fuzz-" + std::to_string(::getpid()));
    const auto file = MacroDataPath(folder, model);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    MacroLibrary library;
    LoadMacroData(model, folder, library);
    ProfileList profiles;
    profiles.push_back(std::make_unique<ProfileRecord>(model));
    ResetProfile(*profiles[0], model);
    BindButtons(*profiles[0], library, data, size);
    SyncKeyMacros(model, profiles, library, profiles[0].get());
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        BuildMacroPages(model, *profiles[0], slot);
    }
    return 0;
}

#ifdef VELQOR_LIBFUZZER
// Mutates fields inside the library's records and keeps their size, most of the time.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    if (size == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const ModelDescriptor& model = kModelTable[data[0] % kModelCount];
    // The head (names, counts, flags) and the first steps.
    const fuzz::RecordShape shape{model.macroRecordSize, offsetof(MacroRecord, actions) + 32 * 16};
    return fuzz::MutateInsideRecords(data, size, maxSize, seed, 1, shape);
}
#endif
