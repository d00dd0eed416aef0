#pragma once

// A model's macro library: its directory and macro records in the order they were added, and
// "macro.data" in the model's folder, which holds them back to back.

#include "model/MacroRecords.h"
#include "model/ModelTable.h"
#include "model/Text.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velqor {

// One record of a library, a directory or a macro, held as the raw bytes of the model's form
// (MacroRecordXy where the model's steps carry a random delay, else MacroRecord).
class MacroEntry {
public:
    // A zero-filled record of the model's size.
    explicit MacroEntry(const ModelDescriptor& model);
    MacroEntry(const MacroEntry& other);
    MacroEntry& operator=(const MacroEntry& other);

    std::size_t Size() const { return wide_ ? sizeof(MacroRecordXy) : sizeof(MacroRecord); }
    std::span<std::uint8_t> Bytes() { return {bytes_.get(), Size()}; }
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), Size()}; }
    // All 230 steps, in the model's step size.
    std::span<std::uint8_t> ActionBytes() { return Bytes().subspan(kActionsOffset); }
    std::span<const std::uint8_t> ActionBytes() const { return Bytes().subspan(kActionsOffset); }

    // Calls f with the record as MacroRecord& or MacroRecordXy&; both must give one type.
    template <class F>
    decltype(auto) Visit(F&& f) {
        if (wide_) {
            return f(*std::launder(reinterpret_cast<MacroRecordXy*>(bytes_.get())));
        }
        return f(*std::launder(reinterpret_cast<MacroRecord*>(bytes_.get())));
    }
    template <class F>
    decltype(auto) Visit(F&& f) const {
        if (wide_) {
            return f(*std::launder(reinterpret_cast<const MacroRecordXy*>(bytes_.get())));
        }
        return f(*std::launder(reinterpret_cast<const MacroRecord*>(bytes_.get())));
    }

    std::u16string_view Directory() const;
    std::u16string_view Name() const;
    void SetDirectory(std::u16string_view text);
    void SetName(std::u16string_view text);
    std::int32_t& LoopCount();
    std::int32_t& ActionCount();
    std::int32_t ActionCount() const;
    // The stored flag: 1 a directory record, 0 a macro record.
    std::int32_t& IsDirectory();
    // Directory lists take records whose flag is 1, macro lists those whose flag is 0; a record
    // with any other value is in neither.
    bool IsDirectoryRecord() const;
    bool IsMacroRecord() const;

private:
    static constexpr std::size_t kActionsOffset = offsetof(MacroRecord, actions);

    bool wide_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The library: heap records owned by the list, in list order (the order of "macro.data").
using MacroLibrary = std::vector<std::unique_ptr<MacroEntry>>;

std::filesystem::path MacroDataPath(const std::filesystem::path& dataFolder,
                                    const ModelDescriptor& model);

enum class MacroLoadOutcome {
    Loaded,     // every record of the file
    LoadedTail, // the last record was partial and is filled with zeros; the file kept as ".bad"
    NoFile,     // nothing to load
    Recovered,  // the file could not be read: moved aside as ".bad", nothing loaded
};

struct MacroLoadReport {
    MacroLoadOutcome outcome;
    std::size_t repairedRecords; // records whose names or counts were repaired
};

// Appends the records of "macro.data" to the library, names terminated and counts clamped.
MacroLoadReport LoadMacroData(const ModelDescriptor& model, const std::filesystem::path& dataFolder,
                              MacroLibrary& library);

// Writes every record, replacing "macro.data" atomically; creates the model folder. A failed
// save leaves the old file, is logged and returns false.
bool SaveMacroData(const ModelDescriptor& model, const std::filesystem::path& dataFolder,
                   const MacroLibrary& library);

// True when any record (directory records included) has the macro name, without regard to case.
bool MacroNameExists(const MacroLibrary& library, std::u16string_view name);

// True when any record, directory or macro, belongs to the directory, without regard to case.
bool MacroDirectoryExists(const MacroLibrary& library, std::u16string_view directory);

// True when a record of the directory has the name, both without regard to case (a directory
// record matches an empty name).
bool MacroNameExistsInDirectory(const MacroLibrary& library, std::u16string_view directory,
                                std::u16string_view name);

// The names of the directory records, in list order.
std::vector<std::u16string> MacroDirectoryNames(const MacroLibrary& library);

// A "*.macro" file: the record as the library holds it, replacing the file atomically.
bool ExportMacro(const std::filesystem::path& file, const MacroEntry& entry);

} // namespace velqor
