// Profile records from untrusted bytes: "pro.data" loading, the record repairs, and every packet
// built from a repaired record.

#include "link/protocol/ChangeDetection.h"
#include "link/protocol/DevicePackets.h"
#include "link/protocol/MacroPages.h"
#include "link/protocol/OledImagePages.h"
#include "model/Log.h"
#include "model/ModelTable.h"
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

void FuzzProfileFile(const ModelDescriptor& model, const std::uint8_t* data, std::size_t size) {
    static const auto folder = std::filesystem::temp_directory_path() /
                               ("velqor-profile-fuzz-" + std::to_string(::getpid()));
    const auto file = ProfileDataPath(folder, model);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ProfileList profiles;
    ProfileFileHeader header(model);
    LoadProfileData(model, folder, profiles, header, u"Profile");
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
    } else {
        FuzzRecord(model, data + 1, size - 1);
    }
    return 0;
}
