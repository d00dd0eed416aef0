// Profile records from untrusted bytes: "pro.data" loading, the profile import with its macros,
// the record repairs, and every packet built from a repaired record. The first byte picks the
// model; with its top bit set the rest is a "pro.data", else an exported profile (or, when it is
// not one profile long, bytes repeated to fill a record).

#include "RecordMutator.h"
#include "link/protocol/ChangeDetection.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/MacroPages.h"
#include "link/protocol/OledImagePages.h"
#include "model/Log.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileExchange.h"
#include "model/ProfileStorage.h"
#include "model/RecordChecks.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace velqor;

void BuildEveryPacket(const ModelDescriptor& model, const ProfileRecord& record) {
    BuildDpiPacket(model, record);
    BuildLightingPacket(model, record);
    BuildPollingRatePacket(model, record);
    BuildOptionPairPacket(model, record);
    BuildKeyMapPacket(model, record);
    BuildVibrationStrengthPacket(record);
    BuildOledImagePages(record);
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        BuildMacroPages(model, record, slot);
    }
}

// The input, repeated, fills a whole record, so that every field sees fuzzed values.
void FuzzRecord(const ModelDescriptor& model, const std::uint8_t* data, std::size_t size) {
    auto record = ProfileRecord::ForOverwrite(model.profileLayout);
    auto bytes = record->Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = size == 0 ? 0 : data[i % size];
    }
    RepairProfileRecord(*record);
    BuildEveryPacket(model, *record);
    FindChangedSections(*record, ProfileRecord(model));
}

const std::filesystem::path& Folder() {
    static const auto folder = std::filesystem::temp_directory_path() /
                               ("velqor-profile-fuzz-" + std::to_string(::getpid()));
    return folder;
}

void WriteInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// An exported profile brought in as the page's import does it.
void FuzzImport(const ModelDescriptor& model, const std::uint8_t* data, std::size_t size) {
    const auto file = Folder() / "import.pro";
    WriteInput(file, data, size);
    auto record = ReadProfileFile(file, model);
    if (!record) {
        return;
    }
    ProfileList profiles;
    MakeImportedNameUnique(*record, profiles);
    MacroLibrary library;
    RecreateBoundMacros(*record, model, library);
    BuildEveryPacket(model, *record);
}

void FuzzProfileFile(const ModelDescriptor& model, const std::uint8_t* data, std::size_t size) {
    const auto file = ProfileDataPath(Folder(), model);
    WriteInput(file, data, size);
    ProfileList profiles;
    ProfileFileHeader header(model);
    LoadProfileData(model, Folder(), profiles, header, u"Profile");
    for (const auto& record : profiles) {
        BuildEveryPacket(model, *record);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (SetLogSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    if (size < 1) {
        return 0;
    }
    const ModelDescriptor& model = kModelTable[(data[0] & 0x7F) % kModelCount];
    if (data[0] & 0x80) {
        FuzzProfileFile(model, data + 1, size - 1);
    } else if (size - 1 == model.recordSize) {
        FuzzImport(model, data + 1, size - 1);
    } else {
        FuzzRecord(model, data + 1, size - 1);
    }
    return 0;
}

#ifdef VELQOR_LIBFUZZER
// Mutates fields inside the file's records and keeps it whole, most of the time.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    if (size == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const ModelDescriptor& model = kModelTable[(data[0] & 0x7F) % kModelCount];
    const std::size_t head = (data[0] & 0x80) != 0 ? 1 + model.fileHeaderSize : 1;
    // The settings before the buttons; each button's function and macro head, and its first
    // macro steps.
    const fuzz::RecordShape shape{model.recordSize,
                                  model.keyRecordOffset,
                                  model.keyRecordOffset,
                                  model.keyRecordSize,
                                  kButtonCount,
                                  224,
                                  offsetof(KeyAssignment, actions)};
    return fuzz::MutateInsideRecords(data, size, maxSize, seed, head, shape);
}
#endif
