/*
 * Refreshes the macro copies held in buttons, matching by name and directory because a stored
 * index can go stale when the library changes. Each profile of the model's layout is walked slot
 * by slot; a button that qualifies is looked up, then either overwritten from the record found or
 * reset.
 */
#include "model/KeyMacroSync.h"

#include "model/FunctionCodes.h"
#include "model/Text.h"

#include <algorithm>
#include <cstring>

namespace velqor {
namespace {

template <class Key>
std::int32_t FindMacro(const MacroLibrary& library, const Key& key) {
    const std::u16string_view name = TextOf(key.macroName);
    const std::u16string_view directory = TextOf(key.macroDirectory);
    for (std::size_t i = 0; i < library.size(); ++i) {
        if (EqualsIgnoringCase(library[i]->Name(), name) &&
            EqualsIgnoringCase(library[i]->Directory(), directory)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

template <class Key>
void SyncKey(Key& key, std::size_t slot, const ModelDescriptor& model,
             const MacroLibrary& library) {
    const std::int32_t found = FindMacro(library, key);
    if (found < 0) {
        // Clearing the whole key also removes the old macro name, so the next sync no longer picks
        // the button up by it. The fields below must be set after the clearing, and macroIndex
        // needs its -1 because 0 would point at the first record.
        std::memset(&key, 0, sizeof key);
        key.functionCode = model.defaults.keyFunctions[slot];
        key.functionGroup = FN_GROUP_MOUSE; // the default group of every slot
        key.macroIndex = -1;
        return;
    }
    const MacroEntry& macro = *library[static_cast<std::size_t>(found)];
    key.actionCount = static_cast<std::uint16_t>(macro.ActionCount());
    // The match ignores case, so this takes over the library's spelling; loopCount and repeatMode
    // are not written and keep the button's own values.
    SetText(key.macroDirectory, macro.Directory());
    SetText(key.macroName, macro.Name());
    const auto steps = macro.ActionBytes();
    std::memcpy(key.actions, steps.data(), std::min(sizeof key.actions, steps.size()));
    key.macroIndex = found;
}

} // namespace

std::int32_t FindKeyMacro(const MacroLibrary& library, const KeyAssignment& key) {
    return FindMacro(library, key);
}

std::int32_t FindKeyMacro(const MacroLibrary& library, const KeyAssignmentXy& key) {
    return FindMacro(library, key);
}

bool SyncKeyMacros(const ModelDescriptor& model, ProfileList& profiles, const MacroLibrary& library,
                   const ProfileRecord* current) {
    bool currentHasMacroButton = false;
    for (const auto& profile : profiles) {
        if (profile->Layout() != model.profileLayout) {
            continue;
        }
        const bool isCurrent = profile.get() == current;
        profile->Visit([&](auto& p) {
            for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
                auto& key = p.keys[slot];
                // Either sign is enough: a button with another code, such as FN_LEFT_MACRO, is
                // still synced when it carries a macro name.
                if (key.functionCode != FN_MACRO && TextOf(key.macroName).empty()) {
                    continue;
                }
                SyncKey(key, slot, model, library);
                currentHasMacroButton |= isCurrent;
            }
        });
    }
    return currentHasMacroButton;
}

} // namespace velqor
