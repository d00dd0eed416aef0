#include "model/ProfileExchange.h"

#include "model/FileIo.h"
#include "model/FunctionCodes.h"
#include "model/Log.h"
#include "model/ProfileStorage.h"
#include "model/RecordChecks.h"
#include "model/Text.h"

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
    if (source.Size() != model.recordSize) {
        Log(LogLevel::Warning, "refused " + file.string() + ": " + std::to_string(source.Size()) +
                                   " bytes, not one profile of " +
                                   std::to_string(model.recordSize));
        return fail(ProfileFileError::WrongSize);
    }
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
    const std::u16string base(record.Name());
    record.SetName(MakeUniqueName(base, kProfileNameUnits - 1, [&](std::u16string_view name) {
        return ProfileNameExists(profiles, name);
    }));
}

namespace {

template <class Profile>
std::vector<std::vector<std::uint8_t>>
RecreateMacros(Profile& profile, const std::function<bool(std::u16string_view)>& macroNameUsed,
               std::int32_t firstNewIndex) {
    using Action = typename Profile::Key::ActionType;
    using Macro = BasicMacroRecord<Action, kMacroActionCount>;
    std::vector<std::vector<std::uint8_t>> macros;
    std::vector<std::u16string> madeNames;
    auto used = [&](std::u16string_view name) {
        for (const std::u16string& made : madeNames) {
            if (EqualsIgnoringCase(made, name)) {
                return true;
            }
        }
        return macroNameUsed(name);
    };
    for (std::size_t slot = 0; slot < kButtonCount; ++slot) {
        auto& key = profile.keys[slot];
        if (key.functionCode != FN_MACRO && key.functionCode != FN_LEFT_MACRO) {
            continue;
        }
        const std::u16string name =
            MakeUniqueName(TextOf(key.macroName), kMacroNameUnits - 1, used);
        madeNames.push_back(name);

        std::vector<std::uint8_t> bytes(sizeof(Macro), 0);
        auto& macro = *reinterpret_cast<Macro*>(bytes.data());
        SetText(macro.name, name);
        macro.loopCount = key.loopCount;
        macro.actionCount = std::min<std::int32_t>(key.actionCount, kMacroActionCount);
        std::memcpy(macro.actions, key.actions, sizeof macro.actions);
        macros.push_back(std::move(bytes));

        SetText(key.macroName, name);
        SetText(key.macroDirectory, u"");
        key.macroIndex = firstNewIndex + static_cast<std::int32_t>(macros.size() - 1);
    }
    return macros;
}

} // namespace

std::vector<std::vector<std::uint8_t>>
RecreateBoundMacros(ProfileRecord& record, const ModelDescriptor& model,
                    const std::function<bool(std::u16string_view)>& macroNameUsed,
                    std::int32_t firstNewIndex) {
    if (record.Layout() != model.profileLayout) {
        return {};
    }
    return record.Visit(
        [&](auto& profile) { return RecreateMacros(profile, macroNameUsed, firstNewIndex); });
}

} // namespace velqor
