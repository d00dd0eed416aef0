#pragma once

// Repairs applied to every record read from a file, so that readers can rely on terminated texts
// and action counts inside the action arrays.

#include "model/MacroRecords.h"
#include "model/ProfileRecord.h"
#include "model/Text.h"

#include <algorithm>
#include <cstdint>

namespace velqor {

// Clamps a stored action count into 0 .. limit; true when it changed.
template <class Count>
bool ClampActionCount(Count& count, std::size_t limit) {
    const auto clamped = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(limit));
    const bool changed = clamped != count;
    count = static_cast<Count>(clamped);
    return changed;
}

template <std::size_t N>
bool RepairText(char16_t (&field)[N]) {
    const bool changed = field[N - 1] != u'\0';
    TerminateText(field);
    return changed;
}

// Any MacroRecord form; true when something was repaired.
template <class Record>
bool RepairMacroRecord(Record& record) {
    bool changed = RepairText(record.directory);
    changed |= RepairText(record.name);
    changed |= ClampActionCount(record.actionCount, Record::kActionCount);
    return changed;
}

// Texts of the head, and the macro names and action counts of all 24 key records.
bool RepairProfileRecord(ProfileRecord& record);

} // namespace velqor
