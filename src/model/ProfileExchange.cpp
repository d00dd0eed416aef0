/*
 * Moves profiles between records and single-record files, and fits an imported record into the
 * lists it joins. Reading checks the size, fills an uncleared record and repairs it before handing
 * it out. Two further steps work on a record in memory: one gives it a free name, the other turns
 * the macros stored inside its buttons into library entries and points the buttons at them.
 */
#include "model/ProfileExchange.h"

#include "model/FileIo.h"
#include "model/FunctionCodes.h"
#include "model/Log.h"
#include "model/ProfileStorage.h"
#include "model/RecordChecks.h"
#include "model/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velqor {

bool ExportProfile(const std::filesystem::path& file, const ProfileRecord& record) {
    return WriteFileAtomically(file, record.Bytes());
}

std::unique_ptr<ProfileRecord> ReadProfileFile(const std::filesystem::path& file,
                                               const ModelDescriptor& model,
                                               ProfileFileError* error) {
    auto fail = [error](ProfileFileError why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    FileSource source;
    if (!source.Open(file)) {
        Log(LogLevel::Warning, "cannot read the profile file " + file.string());
        return fail(ProfileFileError::Unreadable);
    }
    // The file carries no layout mark, so its length is the test of fit: a compact record of
    // 128548 bytes is refused where recordSize is 128552.
    if (source.Size() != model.recordSize) {
        Log(LogLevel::Warning, "refused " + file.string() + ": " + std::to_string(source.Size()) +
                                   " bytes, not one profile of " +
                                   std::to_string(model.recordSize));
        return fail(ProfileFileError::WrongSize);
    }
    // Zeroing would be wasted, as ReadExactly has to fill the whole buffer; if it fails, the
    // record is dropped.
    auto record = ProfileRecord::ForOverwrite(model.profileLayout);
    if (!source.ReadExactly(record->Bytes())) {
        Log(LogLevel::Warning, "cannot read the profile file " + file.string());
        return fail(ProfileFileError::Unreadable);
    }
    RepairProfileRecord(*record);
    if (error) {
        *error = ProfileFileError::None;
    }
    return record;
}

void MakeImportedNameUnique(ProfileRecord& record, const ProfileList& profiles) {
    // A copy is needed, since Name() views the very bytes that SetName overwrites.
    const std::u16string base(record.Name());
    record.SetName(MakeUniqueName(base, kProfileNameUnits - 1, [&](std::u16string_view name) {
        return ProfileNameExists(profiles, name);
    }));
}

namespace {

template <class Profile>
std::size_t RecreateMacros(Profile& profile, const ModelDescriptor& model, MacroLibrary& library) {
    std::size_t made = 0;
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        auto& key = profile.keys[slot];
        if (key.functionCode != FN_MACRO && key.functionCode != FN_LEFT_MACRO) {
            continue;
        }
        // Macros added in earlier turns of the loop count as taken here, so two buttons with the
        // same macro name get two entries with different names.
        const std::u16string name = MakeUniqueName(TextOf(key.macroName), kMacroNameUnits - 1,
                                                   [&library](std::u16string_view candidate) {
                                                       return MacroNameExists(library, candidate);
                                                   });

        auto macro = std::make_unique<MacroEntry>(model);
        macro->SetName(name);
        macro->LoopCount() = key.loopCount;
        macro->ActionCount() = std::min<std::int32_t>(key.actionCount, kMacroActionCount);
        const auto steps = macro->ActionBytes();
        // The smaller size bounds the copy, so it neither reads past the key's actions nor writes
        // past the entry's.
        std::memcpy(steps.data(), key.actions, std::min(sizeof key.actions, steps.size()));
        library.push_back(std::move(macro));
        ++made;

        SetText(key.macroName, name);
        SetText(key.macroDirectory, u"");
        // Taken after the push: with 5 entries beforehand, the first macro button gets index 5 and
        // the next one 6.
        key.macroIndex = static_cast<std::int32_t>(library.size() - 1);
    }
    return made;
}

} // namespace

std::size_t RecreateBoundMacros(ProfileRecord& record, const ModelDescriptor& model,
                                MacroLibrary& library) {
    // The raw copy of action bytes needs entry and record to share a layout; otherwise no macro is
    // made and the record stays as it was.
    if (record.Layout() != model.profileLayout) {
        return 0;
    }
    return record.Visit([&](auto& profile) { return RecreateMacros(profile, model, library); });
}

} // namespace velqor
