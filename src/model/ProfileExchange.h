#pragma once

// The "*.pro" exchange file (one raw profile record) and the record work of a profile import.

#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstddef>
#include <filesystem>
#include <memory>

namespace velqor {

// Writes the record, byte for byte, replacing the file atomically; false (logged) on failure.
bool ExportProfile(const std::filesystem::path& file, const ProfileRecord& record);

enum class ProfileFileError {
    None,
    Unreadable,
    WrongSize, // not exactly one record of the model
};

// Reads a "*.pro" file for the model: exactly one record of its size, texts and counts repaired.
// Null (with the reason in error, when given) for anything else.
std::unique_ptr<ProfileRecord> ReadProfileFile(const std::filesystem::path& file,
                                               const ModelDescriptor& model,
                                               ProfileFileError* error = nullptr);

// Renames an imported record so that no profile of the list bears its name ("%s_%d").
void MakeImportedNameUnique(ProfileRecord& record, const ProfileList& profiles);

// Re-creates in the library the macros bound to the imported record's buttons (FN_MACRO and
// FN_LEFT_MACRO, slots 0 .. 17 in order): one macro record per button, appended, its name made
// unique against every record of the library. Each button then carries the new name, an empty
// directory (the new record's) and the new record's index. Returns how many were made.
std::size_t RecreateBoundMacros(ProfileRecord& record, const ModelDescriptor& model,
                                MacroLibrary& library);

} // namespace velqor
