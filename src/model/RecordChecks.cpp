/*
 * Repairs the texts and action counts of a profile record in place, whatever its layout, and tells
 * whether anything changed.
 */
#include "model/RecordChecks.h"

namespace velqor {

bool RepairProfileRecord(ProfileRecord& record) {
    return record.Visit([](auto& p) {
        // The results are joined with |=, which doesn't short-circuit, so each repair runs.
        bool changed = RepairText(p.head.name);
        for (AppSlot& slot : p.head.appPaths) {
            changed |= RepairText(slot.path);
        }
        changed |= RepairText(p.head.reservedText);
        for (auto& key : p.keys) {
            changed |= RepairText(key.macroDirectory);
            changed |= RepairText(key.macroName);
            changed |= ClampActionCount(key.actionCount, kMacroActionCount);
        }
        return changed;
    });
}

} // namespace velqor
