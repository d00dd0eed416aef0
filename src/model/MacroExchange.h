#pragma once

// The macro exchange files: "*.macro" holds one record, "*.mdats" the records of one directory,
// both in the model's record size or in the older 3256-byte form. An import builds its records
// apart and only then appends them to the library and saves "macro.data", so a refused file
// changes nothing.

#include "model/MacroLibrary.h"
#include "model/MacroRecords.h"
#include "model/ModelTable.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velqor {

// What an accepted import added.
struct MacroImport {
    std::u16string directory; // the directory the records went into
    bool addedDirectory;      // a directory record was appended (a new combo entry)
    std::size_t firstIndex;   // library index of the first appended record
    std::size_t macroIndex;   // a macro import: the library index of the imported macro
    bool saved;               // "macro.data" was written
};

// Imports a "*.macro" file: exactly one record of the model's size or one older record. Into
// the selected directory under the file's base name, made unique there; with no directory
// selected, into a new directory named as the record's directory (made unique), the macro named
// as the file. The record is always a macro record. Nullopt (nothing changed) for a refused file.
std::optional<MacroImport> ImportMacroFile(const ModelDescriptor& model,
                                           const std::filesystem::path& dataFolder,
                                           MacroLibrary& library, const std::filesystem::path& file,
                                           std::optional<std::u16string_view> selectedDirectory);

// Imports a "*.mdats" file (a whole number of records of the model's size, or of older records)
// as a new directory named as the file, made unique. The file's first directory record becomes
// the directory's record (one is added in front when the file has none; later ones are dropped);
// every other record keeps its name. Nullopt (nothing changed) for a refused file.
std::optional<MacroImport> ImportMacroDirectoryFile(const ModelDescriptor& model,
                                                    const std::filesystem::path& dataFolder,
                                                    MacroLibrary& library,
                                                    const std::filesystem::path& file);

// Writes every record of the directory (compared without regard to case), in library order,
// replacing the file atomically; false (logged) on failure.
bool ExportMacroDirectory(const std::filesystem::path& file, const MacroLibrary& library,
                          std::u16string_view directory);

// An older record in the model's form: head copied, 190 steps copied (into the first 16 bytes of
// each step where steps are wider), the remaining steps zero.
std::unique_ptr<MacroEntry> ConvertLegacyMacroRecord(const LegacyMacroRecord& legacy,
                                                     const ModelDescriptor& model);

// The file name without its folder and without the text from its last dot on.
std::u16string ExchangeFileBaseName(const std::filesystem::path& file);

} // namespace velqor
