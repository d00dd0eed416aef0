// The two macro imports from untrusted bytes. The first byte picks the model, the import, a
// selected directory or none, and how the rest is shaped: as it is, or cut and padded to whole
// records of either form, so that accepted files are reached as well as refused ones. A refused
// file must leave the library and "macro.data" as they were; an accepted one must leave records
// that keep the invariants, stored as the library holds them.

#include "model/Log.h"
#include "model/MacroExchange.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

using namespace velqor;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Concat(const MacroLibrary& library) {
    std::vector<std::uint8_t> bytes;
    for (const auto& entry : library) {
        bytes.insert(bytes.end(), entry->Bytes().begin(), entry->Bytes().end());
    }
    return bytes;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The input as a file body: raw, or repeated and cut to `count` records of `recordSize`.
std::vector<std::uint8_t> Shape(const std::uint8_t* data, std::size_t size, std::size_t recordSize,
                                std::size_t count) {
    std::vector<std::uint8_t> body(data, data + size);
    if (recordSize == 0) {
        return body;
    }
    std::vector<std::uint8_t> shaped(recordSize * count);
    for (std::size_t k = 0; k < shaped.size() && !body.empty(); ++k) {
        shaped[k] = body[k % body.size()];
    }
    return shaped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (SetLogSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    if (size < 2) {
        return 0;
    }
    const ModelDescriptor& model = kModelTable[data[0] % kModelCount];
    const bool directoryImport = (data[1] & 1) != 0;
    const bool selected = (data[1] & 2) != 0;
    const int shape = (data[1] >> 2) & 3;
    const std::size_t count = 1 + (data[1] >> 4) % 3;
    const std::size_t recordSize = shape == 1   ? model.macroRecordSize
                                   : shape == 2 ? sizeof(LegacyMacroRecord)
                                                : 0;
    const std::vector<std::uint8_t> body =
        Shape(data + 2, size - 2, recordSize, directoryImport ? count : 1);

    static const auto folder =
        fs::temp_directory_path() / ("velqor-exchange-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / (directoryImport ? "Fuzz.mdats" : "Fuzz.macro");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(body.data()),
               static_cast<std::streamsize>(body.size()));

    MacroLibrary library;
    library.push_back(std::make_unique<MacroEntry>(model));
    library.back()->SetDirectory(u"Fuzz");
    library.back()->IsDirectory() = 1;
    library.push_back(std::make_unique<MacroEntry>(model));
    library.back()->SetDirectory(u"Fuzz");
    library.back()->SetName(u"Fuzz");
    Check(SaveMacroData(model, folder, library));
    const std::vector<std::uint8_t> before = Concat(library);

    const auto result = directoryImport
                            ? ImportMacroDirectoryFile(model, folder, library, file)
                            : ImportMacroFile(model, folder, library, file,
                                              selected ? std::optional<std::u16string_view>(u"Fuzz")
                                                       : std::nullopt);
    if (!result) {
        Check(Concat(library) == before);
        Check(ReadAll(MacroDataPath(folder, model)) == before);
        return 0;
    }
    Check(result->saved);
    Check(result->firstIndex == 2 && library.size() > 2);
    Check(ReadAll(MacroDataPath(folder, model)) == Concat(library));
    int directoryRecords = 0;
    for (std::size_t k = 2; k < library.size(); ++k) {
        const MacroEntry& entry = *library[k];
        Check(entry.Size() == model.macroRecordSize);
        Check(entry.ActionCount() >= 0 && entry.ActionCount() <= 230);
        Check(entry.Name().size() <= 49 && entry.Directory() == result->directory);
        directoryRecords += entry.IsDirectoryRecord() ? 1 : 0;
    }
    Check(directoryRecords == (result->addedDirectory ? 1 : 0));
    Check(result->directory != u"Fuzz" || selected);
    return 0;
}
