/*
 * Keeps a model's directory and macro records as raw fixed-size byte blocks and carries them
 * between memory and disk. The model's macroRecordSize fixes an entry's form once, at
 * construction, and the field accessors go through Visit, which picks the struct that fits.
 * Loading builds a separate list and hands it to the caller's library only after the whole file
 * has been read. Saving checks the record sizes first, then writes the blocks back to back with no
 * header, so list order is file order.
 */
#include "model/MacroLibrary.h"

#include "model/FileIo.h"
#include "model/Log.h"
#include "model/ProfileStorage.h"
#include "model/RecordChecks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>

namespace velqor {

namespace fs = std::filesystem;

// Size() reads wide_, so wide_ must stay declared before bytes_ in the class: members are
// initialized in declaration order. The trailing () zeroes the block.
MacroEntry::MacroEntry(const ModelDescriptor& model)
    : wide_(model.macroRecordSize == sizeof(MacroRecordXy))
    , bytes_(new std::uint8_t[Size()]()) {}

MacroEntry::MacroEntry(const MacroEntry& other)
    : wide_(other.wide_)
    , bytes_(new std::uint8_t[other.Size()]) {
    // Deep copy: each entry owns its own block. The block is allocated without zeroing because
    // this copy fills all of it.
    std::memcpy(bytes_.get(), other.bytes_.get(), Size());
}

MacroEntry& MacroEntry::operator=(const MacroEntry& other) {
    if (this != &other) {
        if (wide_ != other.wide_) {
            // Allocating before wide_ changes keeps flag and block in step if new throws. A change
            // of form frees the old block, so references from LoopCount() or spans from Bytes()
            // taken earlier no longer hold.
            bytes_.reset(new std::uint8_t[other.Size()]);
            wide_ = other.wide_;
        }
        std::memcpy(bytes_.get(), other.bytes_.get(), Size());
    }
    return *this;
}

std::u16string_view MacroEntry::Directory() const {
    return Visit([](const auto& r) { return TextOf(r.directory); });
}

std::u16string_view MacroEntry::Name() const {
    return Visit([](const auto& r) { return TextOf(r.name); });
}

void MacroEntry::SetDirectory(std::u16string_view text) {
    Visit([text](auto& r) { SetText(r.directory, text); });
}

void MacroEntry::SetName(std::u16string_view text) {
    Visit([text](auto& r) { SetText(r.name, text); });
}

std::int32_t& MacroEntry::LoopCount() {
    // The return type is spelled out because a deduced one would drop the reference, and callers
    // need to write into the record itself.
    return Visit([](auto& r) -> std::int32_t& { return r.loopCount; });
}

std::int32_t& MacroEntry::ActionCount() {
    return Visit([](auto& r) -> std::int32_t& { return r.actionCount; });
}

std::int32_t MacroEntry::ActionCount() const {
    return Visit([](const auto& r) { return r.actionCount; });
}

std::int32_t& MacroEntry::IsDirectory() {
    return Visit([](auto& r) -> std::int32_t& { return r.isDirectory; });
}

bool MacroEntry::IsDirectoryRecord() const {
    return Visit([](const auto& r) { return r.isDirectory == 1; });
}

bool MacroEntry::IsMacroRecord() const {
    return Visit([](const auto& r) { return r.isDirectory == 0; });
}

fs::path MacroDataPath(const fs::path& dataFolder, const ModelDescriptor& model) {
    return ModelDataFolder(dataFolder, model) / "macro.data";
}

MacroLoadReport LoadMacroData(const ModelDescriptor& model, const fs::path& dataFolder,
                              MacroLibrary& library) {
    const fs::path path = MacroDataPath(dataFolder, model);
    std::error_code error;
    // Does not follow a link, so a dangling one counts as present and goes on to Open. Status
    // errors other than a missing file also go on, and are then treated as unreadable instead of
    // as an empty start.
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found) {
        return {MacroLoadOutcome::NoFile, 0};
    }
    FileSource source;
    bool readable = source.Open(path);
    const std::size_t size = source.Size();
    const std::size_t recordSize = model.macroRecordSize;
    MacroLibrary loaded;
    std::size_t repaired = 0;
    // With 3896-byte records, a file of 8000 bytes gives chunks of 3896, 3896 and 208, so three
    // entries. An empty file skips the loop and counts as loaded with no records.
    for (std::size_t left = size; readable && left > 0;) {
        // A partial last record keeps zeros for the bytes the file lacks.
        auto entry = std::make_unique<MacroEntry>(model);
        const std::size_t chunk = std::min(left, recordSize);
        readable = source.ReadExactly(entry->Bytes().first(chunk));
        left -= chunk;
        // A record whose read failed is still repaired and pushed, which has no effect: the whole
        // list is dropped below when readable is false.
        if (entry->Visit([](auto& r) { return RepairMacroRecord(r); })) {
            ++repaired;
        }
        loaded.push_back(std::move(entry));
    }
    // Closed before the KeepDamagedFile calls, since an open handle can block a rename on Windows.
    source.Close();
    if (!readable) {
        Log(LogLevel::Warning, path.string() + " cannot be read; the macro library starts empty");
        KeepDamagedFile(path, false);
        return {MacroLoadOutcome::Recovered, 0};
    }
    MacroLoadReport report{MacroLoadOutcome::Loaded, repaired};
    if (size % recordSize != 0) {
        Log(LogLevel::Warning, path.string() + " ends in a partial macro record");
        KeepDamagedFile(path, true);
        // A tail takes precedence over the plain Loaded outcome; the repaired count is reported
        // either way.
        report.outcome = MacroLoadOutcome::LoadedTail;
    }
    if (repaired != 0) {
        Log(LogLevel::Warning,
            path.string() + ": repaired " + std::to_string(repaired) + " macro record(s)");
    }
    // The first change to the caller's library. Entries already there stay in front, so loading
    // twice into one library doubles the records.
    std::move(loaded.begin(), loaded.end(), std::back_inserter(library));
    return report;
}

bool SaveMacroData(const ModelDescriptor& model, const fs::path& dataFolder,
                   const MacroLibrary& library) {
    for (const auto& entry : library) {
        // The file stores no record sizes, so a single 4816-byte record among 3896-byte ones would
        // shift every record after it on the next load. Checking the whole list first means that
        // nothing on disk has been touched yet.
        if (entry->Size() != model.macroRecordSize) {
            Log(LogLevel::Error, "macro record of another model; macro.data not saved");
            return false;
        }
    }
    if (!EnsureFolder(ModelDataFolder(dataFolder, model))) {
        return false;
    }
    return WriteFileAtomically(MacroDataPath(dataFolder, model), [&library](FileSink& sink) {
        // Stops at the first failed write and passes false on to WriteFileAtomically. An empty
        // library yields true and thus an empty file.
        return std::all_of(library.begin(), library.end(),
                           [&sink](const auto& entry) { return sink.Write(entry->Bytes()); });
    });
}

bool MacroNameExists(const MacroLibrary& library, std::u16string_view name) {
    return std::any_of(library.begin(), library.end(), [name](const auto& entry) {
        return EqualsIgnoringCase(entry->Name(), name);
    });
}

bool MacroDirectoryExists(const MacroLibrary& library, std::u16string_view directory) {
    return std::any_of(library.begin(), library.end(), [directory](const auto& entry) {
        return EqualsIgnoringCase(entry->Directory(), directory);
    });
}

bool MacroNameExistsInDirectory(const MacroLibrary& library, std::u16string_view directory,
                                std::u16string_view name) {
    return std::any_of(library.begin(), library.end(), [directory, name](const auto& entry) {
        // Both must match on the same record: entries A/x and B/y do not make A/y exist.
        return EqualsIgnoringCase(entry->Directory(), directory) &&
               EqualsIgnoringCase(entry->Name(), name);
    });
}

std::vector<std::u16string> MacroDirectoryNames(const MacroLibrary& library) {
    std::vector<std::u16string> names;
    for (const auto& entry : library) {
        if (entry->IsDirectoryRecord()) {
            // Copies the text, so the names stay valid after the library changes.
            names.emplace_back(entry->Directory());
        }
    }
    return names;
}

bool ExportMacro(const fs::path& file, const MacroEntry& entry) {
    // No header is added, so the length, 3896 or 4816 bytes, is what shows the form.
    return WriteFileAtomically(file, entry.Bytes());
}

} // namespace velqor
