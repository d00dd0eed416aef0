#include "model/MacroExchange.h"

#include "model/FileIo.h"
#include "model/Log.h"
#include "model/RecordChecks.h"
#include "model/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

namespace velqor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameLimit = kMacroNameUnits - 1;

enum class RecordForm { Own, Legacy };

std::size_t RecordSize(RecordForm form, const ModelDescriptor& model) {
    return form == RecordForm::Legacy ? sizeof(LegacyMacroRecord) : model.macroRecordSize;
}

// The whole of a regular file; nothing for anything else, so that a pipe or a device is never
// opened and waited on.
std::optional<std::vector<std::uint8_t>> ReadExchangeFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    FileSource source;
    if (!source.Open(file)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(source.Size());
    if (!source.ReadExactly(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// A "*.macro" file holds exactly one record.
std::optional<RecordForm> MacroFileForm(std::size_t size, const ModelDescriptor& model) {
    if (size == model.macroRecordSize) {
        return RecordForm::Own;
    }
    if (size == sizeof(LegacyMacroRecord)) {
        return RecordForm::Legacy;
    }
    return std::nullopt;
}

// A "*.mdats" file holds whole records; a size that fits both forms is the older one.
std::optional<RecordForm> DirectoryFileForm(std::size_t size, const ModelDescriptor& model) {
    if (size == 0) {
        return std::nullopt;
    }
    if (size % sizeof(LegacyMacroRecord) == 0) {
        return RecordForm::Legacy;
    }
    if (size % model.macroRecordSize == 0) {
        return RecordForm::Own;
    }
    return std::nullopt;
}

// The record the bytes start with, in the model's form, names terminated and counts clamped.
std::unique_ptr<MacroEntry> RecordAt(std::span<const std::uint8_t> bytes, RecordForm form,
                                     const ModelDescriptor& model) {
    std::unique_ptr<MacroEntry> entry;
    if (form == RecordForm::Legacy) {
        LegacyMacroRecord legacy;
        std::memcpy(&legacy, bytes.data(), sizeof(legacy));
        entry = ConvertLegacyMacroRecord(legacy, model);
    } else {
        entry = std::make_unique<MacroEntry>(model);
        std::copy_n(bytes.begin(), entry->Size(), entry->Bytes().begin());
    }
    entry->Visit([](auto& r) { RepairMacroRecord(r); });
    return entry;
}

std::unique_ptr<MacroEntry> DirectoryRecord(const ModelDescriptor& model,
                                            std::u16string_view name) {
    auto entry = std::make_unique<MacroEntry>(model);
    entry->SetDirectory(name);
    entry->IsDirectory() = 1;
    return entry;
}

void Refuse(const fs::path& file, const char* why) {
    Log(LogLevel::Warning, "macro import of " + file.string() + " refused: " + why);
}

std::optional<std::vector<std::uint8_t>> ReadOrRefuse(const fs::path& file) {
    auto bytes = ReadExchangeFile(file);
    if (!bytes) {
        Refuse(file, "the file cannot be read");
    }
    return bytes;
}

// Appends the records and saves the library.
MacroImport Commit(MacroImport import, MacroLibrary& added, const ModelDescriptor& model,
                   const fs::path& dataFolder, MacroLibrary& library) {
    import.firstIndex = library.size();
    std::move(added.begin(), added.end(), std::back_inserter(library));
    import.saved = SaveMacroData(model, dataFolder, library);
    return import;
}

} // namespace

std::unique_ptr<MacroEntry> ConvertLegacyMacroRecord(const LegacyMacroRecord& legacy,
                                                     const ModelDescriptor& model) {
    auto entry = std::make_unique<MacroEntry>(model);
    entry->Visit([&legacy](auto& r) {
        SetText(r.directory, TextOf(legacy.directory));
        SetText(r.name, TextOf(legacy.name));
        r.loopCount = legacy.loopCount;
        r.actionCount = legacy.actionCount;
        r.locked = legacy.locked;
        r.isDirectory = legacy.isDirectory;
        for (std::size_t k = 0; k < LegacyMacroRecord::kActionCount; ++k) {
            std::memcpy(&r.actions[k], &legacy.actions[k], sizeof(MacroAction));
        }
    });
    return entry;
}

std::u16string ExchangeFileBaseName(const fs::path& file) {
    const std::string name = file.filename().string();
    return FromUtf8(std::string_view(name).substr(0, name.rfind('.')));
}

std::optional<MacroImport> ImportMacroFile(const ModelDescriptor& model, const fs::path& dataFolder,
                                           MacroLibrary& library, const fs::path& file,
                                           std::optional<std::u16string_view> selectedDirectory) {
    const auto bytes = ReadOrRefuse(file);
    if (!bytes) {
        return std::nullopt;
    }
    const auto form = MacroFileForm(bytes->size(), model);
    if (!form) {
        Refuse(file, "its size is not one macro record");
        return std::nullopt;
    }
    auto macro = RecordAt(*bytes, *form, model);
    macro->IsDirectory() = 0;
    const std::u16string base = ExchangeFileBaseName(file);
    MacroImport import{};
    MacroLibrary added;
    if (selectedDirectory) {
        import.directory = selectedDirectory->substr(0, kNameLimit);
        macro->SetDirectory(import.directory);
        macro->SetName(MakeUniqueName(base, kNameLimit, [&](std::u16string_view name) {
            return MacroNameExistsInDirectory(library, import.directory, name);
        }));
    } else {
        // An older record takes the file's name as its directory.
        const std::u16string stored(form == RecordForm::Legacy ? std::u16string_view(base)
                                                               : macro->Directory());
        import.directory = MakeUniqueName(stored, kNameLimit, [&](std::u16string_view name) {
            return MacroDirectoryExists(library, name);
    });
    import.addedDirectory = true;
    added.push_back(DirectoryRecord(model, import.directory));
    macro->SetDirectory(import.directory);
    macro->SetName(base);
}
added.push_back(std::move(macro));
import.macroIndex = library.size() + added.size() - 1;
return Commit(std::move(import), added, model, dataFolder, library);
} // namespace velqor

std::optional<MacroImport> ImportMacroDirectoryFile(const ModelDescriptor& model,
                                                    const fs::path& dataFolder,
                                                    MacroLibrary& library, const fs::path& file) {
    const auto bytes = ReadOrRefuse(file);
    if (!bytes) {
        return std::nullopt;
    }
    const auto form = DirectoryFileForm(bytes->size(), model);
    if (!form) {
        Refuse(file, "its size is not a whole number of macro records");
        return std::nullopt;
    }
    MacroImport import{};
    import.directory = MakeUniqueName(ExchangeFileBaseName(file), kNameLimit,
                                      [&](std::u16string_view name) {
                                          return MacroDirectoryExists(library, name);
});
import.addedDirectory = true;
MacroLibrary added;
bool hasDirectoryRecord = false;
const std::size_t recordSize = RecordSize(*form, model);
for (std::size_t offset = 0; offset < bytes->size(); offset += recordSize) {
    auto record = RecordAt(std::span(*bytes).subspan(offset, recordSize), *form, model);
    if (record->IsDirectoryRecord()) {
        if (hasDirectoryRecord) {
            continue;
        }
        hasDirectoryRecord = true;
    }
    record->SetDirectory(import.directory);
    added.push_back(std::move(record));
}
if (!hasDirectoryRecord) {
    added.insert(added.begin(), DirectoryRecord(model, import.directory));
}
return Commit(std::move(import), added, model, dataFolder, library);
}

bool ExportMacroDirectory(const fs::path& file, const MacroLibrary& library,
                          std::u16string_view directory) {
    return WriteFileAtomically(file, [&](FileSink& sink) {
        return std::all_of(library.begin(), library.end(), [&](const auto& entry) {
            return !EqualsIgnoringCase(entry->Directory(), directory) || sink.Write(entry->Bytes());
        });
    });
}

} // namespace velqor
