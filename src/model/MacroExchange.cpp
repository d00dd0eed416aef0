/*
 * Brings macro records in from exchange files and writes a directory's records out. An import
 * reads the whole file, tells the record form from the size alone, builds its entries in a
 * separate list and hands that to one final step that appends and saves. A new directory's name is
 * made unique before records are stored under it, so they don't mix with an existing directory
 * unless the caller selected one. Library indexes are worked out while the library still has its
 * old size.
 */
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

// One unit fewer than the field holds, leaving room for the terminating zero: 49 of 50.
constexpr std::size_t kNameLimit = kMacroNameUnits - 1;

enum class RecordForm { Own, Legacy };

std::size_t RecordSize(RecordForm form, const ModelDescriptor& model) {
    return form == RecordForm::Legacy ? sizeof(LegacyMacroRecord) : model.macroRecordSize;
}

// The whole of a regular file; nothing for anything else, so that a pipe or a device is never
// opened and waited on.
std::optional<std::vector<std::uint8_t>> ReadExchangeFile(const fs::path& file) {
    std::error_code error;
    // The error_code overload makes a missing or unreachable path come back as false here instead
    // of throwing.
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
    // Zero is a multiple of every record size, so without this test an empty file would pass as a
    // legacy file with no records.
    if (size == 0) {
        return std::nullopt;
    }
    // The order of the tests decides for a size that fits both: 6512 bytes is 2 * 3256 and is read
    // as two older records, whatever the model's size.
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
    // The bytes must hold at least one full record of the given form; the callers meet this by
    // deriving the form from the file size.
    std::unique_ptr<MacroEntry> entry;
    if (form == RecordForm::Legacy) {
        LegacyMacroRecord legacy;
        // Copied because a byte buffer promises no alignment for the record type.
        std::memcpy(&legacy, bytes.data(), sizeof(legacy));
        entry = ConvertLegacyMacroRecord(legacy, model);
    } else {
        entry = std::make_unique<MacroEntry>(model);
        std::copy_n(bytes.begin(), entry->Size(), entry->Bytes().begin());
    }
    // Both forms are repaired, as names and counts come straight from the file.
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

std::u16string UniqueDirectoryName(const MacroLibrary& library, std::u16string_view base) {
    return MakeUniqueName(base, kNameLimit, [&library](std::u16string_view name) {
        return MacroDirectoryExists(library, name);
    });
}

void Refuse(const fs::path& file, const char* why) {
    Log(LogLevel::Warning, "macro import of " + file.string() + " refused: " + why);
}

struct ImportFile {
    std::vector<std::uint8_t> bytes;
    RecordForm form;
};

// The file's bytes and their form, or nothing (logged) for a file that is not taken.
template <class FormOf>
std::optional<ImportFile> ReadImportFile(const fs::path& file, const ModelDescriptor& model,
                                         FormOf formOf, const char* wrongSize) {
    auto bytes = ReadExchangeFile(file);
    if (!bytes) {
        Refuse(file, "the file cannot be read");
        return std::nullopt;
    }
    const std::optional<RecordForm> form = formOf(bytes->size(), model);
    if (!form) {
        Refuse(file, wrongSize);
        return std::nullopt;
    }
    return ImportFile{std::move(*bytes), *form};
}

// Appends the records and saves the library.
MacroImport Commit(MacroImport result, MacroLibrary& added, const ModelDescriptor& model,
                   const fs::path& dataFolder, MacroLibrary& library) {
    // Must be read before the append: with 10 records in the library the first new one gets index
    // 10.
    result.firstIndex = library.size();
    std::move(added.begin(), added.end(), std::back_inserter(library));
    // A failed save does not undo the append; the records stay in memory and the saved flag tells
    // the caller.
    result.saved = SaveMacroData(model, dataFolder, library);
    return result;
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
        // Steps are copied one at a time because those of the model may be wider; a single block
        // copy would then put every step after the first at the wrong place.
        for (std::size_t k = 0; k < LegacyMacroRecord::kActionCount; ++k) {
            std::memcpy(&r.actions[k], &legacy.actions[k], sizeof(MacroAction));
        }
    });
    return entry;
}

std::u16string ExchangeFileBaseName(const fs::path& file) {
    const std::string name = file.filename().string();
    // With no dot, rfind gives npos and the whole name is kept; "Combo.v2.macro" becomes
    // "Combo.v2".
    return FromUtf8(std::string_view(name).substr(0, name.rfind('.')));
}

std::optional<MacroImport> ImportMacroFile(const ModelDescriptor& model, const fs::path& dataFolder,
                                           MacroLibrary& library, const fs::path& file,
                                           std::optional<std::u16string_view> selectedDirectory) {
    const auto read = ReadImportFile(file, model, MacroFileForm, "its size is not one record");
    if (!read) {
        return std::nullopt;
    }
    auto macro = RecordAt(read->bytes, read->form, model);
    // The file may hold a directory record, so the flag is cleared to make the entry a macro.
    macro->IsDirectory() = 0;
    const std::u16string base = ExchangeFileBaseName(file);
    MacroImport result{};
    MacroLibrary added;
    if (selectedDirectory) {
        // Cut first, so that the search for a free name and the stored directory use the same
        // text.
        result.directory = selectedDirectory->substr(0, kNameLimit);
        macro->SetDirectory(result.directory);
        macro->SetName(MakeUniqueName(base, kNameLimit, [&](std::u16string_view name) {
            return MacroNameExistsInDirectory(library, result.directory, name);
        }));
    } else {
        // An older record takes the file's name as its directory.
        const std::u16string stored(read->form == RecordForm::Legacy ? std::u16string_view(base)
                                                                     : macro->Directory());
        result.directory = UniqueDirectoryName(library, stored);
        result.addedDirectory = true;
        added.push_back(DirectoryRecord(model, result.directory));
        macro->SetDirectory(result.directory);
        macro->SetName(base);
    }
    added.push_back(std::move(macro));
    // Counts the entries not yet appended: with 10 in the library, a new directory record and the
    // macro give 10 + 2 - 1 = 11, while a selected directory gives 10. It must come before Commit,
    // which makes the library longer.
    result.macroIndex = library.size() + added.size() - 1;
    return Commit(std::move(result), added, model, dataFolder, library);
}

std::optional<MacroImport> ImportMacroDirectoryFile(const ModelDescriptor& model,
                                                    const fs::path& dataFolder,
                                                    MacroLibrary& library, const fs::path& file) {
    const auto read =
        ReadImportFile(file, model, DirectoryFileForm, "its size is not a whole number of records");
    if (!read) {
        return std::nullopt;
    }
    MacroImport result{};
    result.directory = UniqueDirectoryName(library, ExchangeFileBaseName(file));
    result.addedDirectory = true;
    MacroLibrary added;
    bool hasDirectoryRecord = false;
    const std::size_t recordSize = RecordSize(read->form, model);
    // The size test made the file a whole number of records, so the last span is complete too.
    for (std::size_t offset = 0; offset < read->bytes.size(); offset += recordSize) {
        auto record =
            RecordAt(std::span(read->bytes).subspan(offset, recordSize), read->form, model);
        // The first directory record is the new directory's; later ones are dropped.
        if (record->IsDirectoryRecord()) {
            if (hasDirectoryRecord) {
                continue;
            }
            hasDirectoryRecord = true;
        }
        record->SetDirectory(result.directory);
        added.push_back(std::move(record));
    }
    if (!hasDirectoryRecord) {
        // Put in front so that the directory precedes its macros in the library, as it does after
        // a single macro import.
        added.insert(added.begin(), DirectoryRecord(model, result.directory));
    }
    return Commit(std::move(result), added, model, dataFolder, library);
}

bool ExportMacroDirectory(const fs::path& file, const MacroLibrary& library,
                          std::u16string_view directory) {
    // Entries of other directories count as success and are passed over, while a failed write ends
    // all_of at once and makes the callback return false. The directory's own record is written
    // too, as its directory text also matches.
    return WriteFileAtomically(file, [&](FileSink& sink) {
        return std::all_of(library.begin(), library.end(), [&](const auto& entry) {
            return !EqualsIgnoringCase(entry->Directory(), directory) || sink.Write(entry->Bytes());
        });
    });
}

} // namespace velqor
