#pragma once

// Buttons bound to a macro carry their own copy of it; after a library change they are brought
// back in step with the library, or given their slot's default when their macro is gone.

#include "model/KeyAssignment.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstdint>

namespace velqor {

// The index of the first record whose name and directory equal the button's, without regard to
// case; -1 when there is none.
std::int32_t FindKeyMacro(const MacroLibrary& library, const KeyAssignment& key);
std::int32_t FindKeyMacro(const MacroLibrary& library, const KeyAssignmentXy& key);

// For slots 0 .. 17 of every profile: a button whose code is FN_MACRO or that carries a macro
// name takes the directory, name, steps and index of its macro, or, when none matches, is
// zeroed and given the slot's default function (loop count 0, index -1). True when the current
// profile has such a button, changed or not. Writes nothing to disk.
bool SyncKeyMacros(const ModelDescriptor& model, ProfileList& profiles, const MacroLibrary& library,
                   const ProfileRecord* current);

} // namespace velqor
