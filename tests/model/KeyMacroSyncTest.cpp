/*
 * Checks how macro bindings stored in profile keys are brought in line with the macro library. A
 * fixture builds two profiles and a five-record library for one model, binds chosen slots to a
 * directory and macro name, runs the sync over both profiles and compares the keys afterwards. A
 * key whose names are found takes over the record's index, names and steps, one with stale names
 * falls back to the slot's default function, and a plain button keeps its bytes. The returned flag
 * concerns the profile passed as current.
 */
#include "model/KeyMacroSync.h"

#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"

#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velqor {
namespace {

// Step i gets 0x04 + i in its byte 1, so a record with three actions holds 4, 5 and 6 at offsets
// 1, actionSize + 1 and 2 * actionSize + 1. Records with different action counts thus differ in
// their bytes as well.
std::unique_ptr<MacroEntry> Entry(const ModelDescriptor& model, std::u16string_view directory,
                                  std::u16string_view name, std::int32_t isDirectory,
                                  std::int32_t actions = 0) {
    auto entry = std::make_unique<MacroEntry>(model);
    entry->SetDirectory(directory);
    entry->SetName(name);
    entry->IsDirectory() = isDirectory;
    entry->ActionCount() = actions;
    for (std::int32_t i = 0; i < actions; ++i) {
        entry->ActionBytes()[static_cast<std::size_t>(i) * model.actionSize + 1] =
            static_cast<std::uint8_t>(0x04 + i);
    }
    return entry;
}

// Two profiles of a model and a library of two directories; the keys are visited as bytes of
// the model's key record.
class KeySync {
public:
    explicit KeySync(int number)
        : model(Model(number)) {
        for (int i = 0; i < 2; ++i) {
            profiles.push_back(std::make_unique<ProfileRecord>(model));
            ResetProfile(*profiles.back(), model);
        }
        // The order fixes the indexes the tests expect: Combo is 1 and Heal is 3, because the
        // directory records at 0 and 2 take positions too.
        library.push_back(Entry(model, u"FPS", u"", 1));
        library.push_back(Entry(model, u"FPS", u"Combo", 0, 3));
        library.push_back(Entry(model, u"RPG", u"", 1));
        library.push_back(Entry(model, u"RPG", u"Heal", 0, 1));
        library.push_back(Entry(model, u"fps", u"combo", 0, 5)); // found second: never bound
    }

    // Callers pass generic lambdas because Visit supplies the profile in the record type of its
    // model.
    template <class F>
    decltype(auto) Key(std::size_t profile, std::size_t slot, F&& f) {
        return profiles[profile]->Visit([&](auto& p) { return f(p.keys[slot]); });
    }
    // Index 42 lies outside the library and count 9 fits none of its records, so a refresh must
    // replace both. Loop count 7 and repeat mode 2 belong to the button and must survive it.
    void Bind(std::size_t profile, std::size_t slot, std::uint8_t code,
              std::u16string_view directory, std::u16string_view name) {
        Key(profile, slot, [&](auto& key) {
            key.functionCode = code;
            key.repeatMode = 2;
            key.loopCount = 7;
            key.actionCount = 9;
            key.macroIndex = 42;
            SetText(key.macroDirectory, directory);
            SetText(key.macroName, name);
        });
    }
    // Returns a copy, so a snapshot taken before a sync can still be compared after it.
    std::vector<std::uint8_t> KeyBytes(std::size_t profile, std::size_t slot) {
        return Key(profile, slot, [](const auto& key) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&key);
            return std::vector<std::uint8_t>(bytes, bytes + sizeof key);
        });
    }
    bool Sync(std::size_t current) {
        return SyncKeyMacros(model, profiles, library, profiles[current].get());
    }

    const ModelDescriptor& model;
    ProfileList profiles;
    MacroLibrary library;
};

struct ButtonCase {
    const char* name;
    std::uint8_t code;
    const char16_t* directory;
    const char16_t* macro;
    int expected; // library index found; -1 reset to the default; -2 left untouched
};

// The names decide, not the function code: a left click naming a known macro is refreshed, a
// keyboard key with a stale name is reset. Both names must match in one record, so RPG with Combo
// is reset although each name occurs in the library.
const ButtonCase kButtonCases[] = {
    {"BoundMacroIsRefreshed", FN_MACRO, u"FPS", u"Combo", 1},
    {"CaseIsIgnored", FN_MACRO, u"fPs", u"COMBO", 1},
    {"LeftMacroCountsThroughItsName", FN_LEFT_MACRO, u"RPG", u"Heal", 3},
    {"OtherFunctionWithANameIsRefreshed", FN_LEFT_CLICK, u"RPG", u"Heal", 3},
    {"OtherFunctionWithAStaleNameIsReset", FN_KEYBOARD_KEY, u"RPG", u"Gone", -1},
    {"DeletedMacroIsReset", FN_MACRO, u"FPS", u"Gone", -1},
    {"SameNameInAnotherDirectoryIsReset", FN_MACRO, u"RPG", u"Combo", -1},
    {"PlainButtonIsLeftAlone", FN_DPI_UP, u"", u"", -2},
};

class SyncButton : public testing::TestWithParam<std::tuple<int, ButtonCase>> {};

TEST_P(SyncButton, InEveryProfile) {
    const ButtonCase& c = std::get<1>(GetParam());
    KeySync sync(std::get<0>(GetParam()));
    // Slot 2 of the current profile, slot 16 of the other one.
    sync.Bind(0, 2, c.code, c.directory, c.macro);
    sync.Bind(1, 16, c.code, c.directory, c.macro);
    // Taken after binding and ordered by profile, so that untouched[profile] finds the right
    // snapshot below.
    const std::vector<std::uint8_t> untouched[] = {sync.KeyBytes(0, 2), sync.KeyBytes(1, 16)};
    EXPECT_EQ(sync.Sync(0), c.expected != -2);

    const std::pair<std::size_t, std::size_t> bound[] = {{0, 2}, {1, 16}};
    for (const auto& [profile, slot] : bound) {
        SCOPED_TRACE(profile);
        if (c.expected == -2) {
            EXPECT_EQ(sync.KeyBytes(profile, slot), untouched[profile]);
            continue;
        }
        sync.Key(profile, slot, [&](const auto& key) {
            if (c.expected == -1) {
                // The whole key is compared with a value-initialised one that has just the slot's
                // default function, the mouse group and index -1 set, so leftover names, counts or
                // steps of the old binding would show.
                std::remove_cvref_t<decltype(key)> reset{};
                reset.functionCode = sync.model.defaults.keyFunctions[slot];
                reset.functionGroup = FN_GROUP_MOUSE;
                reset.macroIndex = -1;
                EXPECT_EQ(0, std::memcmp(&key, &reset, sizeof key));
                return;
            }
            const MacroEntry& macro = *sync.library[static_cast<std::size_t>(c.expected)];
            EXPECT_EQ(key.macroIndex, c.expected);
            EXPECT_EQ(key.functionCode, c.code);
            EXPECT_EQ(TextOf(key.macroName), macro.Name());
            EXPECT_EQ(TextOf(key.macroDirectory), macro.Directory());
            EXPECT_EQ(key.actionCount, macro.ActionCount());
            // Compares the full step array, including the bytes behind the last counted step.
            EXPECT_EQ(0, std::memcmp(key.actions, macro.ActionBytes().data(), sizeof key.actions));
            EXPECT_EQ(key.loopCount, 7) << "the button's own settings stay";
            EXPECT_EQ(key.repeatMode, 2);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncButton,
                         testing::Combine(testing::Values(9, 11), testing::ValuesIn(kButtonCases)),
                         [](const auto& info) {
                             return "Model" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(SyncKeyMacros, TheResultSpeaksOfTheCurrentProfileOnly) {
    KeySync sync(9);
    sync.Bind(1, 5, FN_MACRO, u"FPS", u"Gone");
    EXPECT_FALSE(sync.Sync(0)) << "another profile changed, the current one has no macro button";
    EXPECT_EQ(sync.Key(1, 5, [](const auto& key) { return key.macroIndex; }), -1);

    sync.Bind(0, 0, FN_MACRO, u"FPS", u"Combo");
    EXPECT_TRUE(sync.Sync(0));
    EXPECT_TRUE(sync.Sync(0)) << "a macro button counts when nothing changed too";
}

TEST(SyncKeyMacros, IndexesFollowDeletionsAndSlotsAfterTheButtonsStayAsTheyAre) {
    KeySync sync(11);
    // Both slots name a macro, but on this model the sync stops before slot 18: its missing macro
    // would otherwise be reset and the byte comparison below would fail.
    sync.Bind(0, 17, FN_MACRO, u"RPG", u"Heal");
    sync.Bind(0, 18, FN_MACRO, u"RPG", u"Gone");
    const auto slot18 = sync.KeyBytes(0, 18);
    sync.Sync(0);
    EXPECT_EQ(sync.Key(0, 17, [](const auto& key) { return key.macroIndex; }), 3);

    // Removing Combo moves Heal from index 3 to 2; the next sync finds it again by name and stores
    // the new index.
    sync.library.erase(sync.library.begin() + 1);
    sync.Sync(0);
    EXPECT_EQ(sync.Key(0, 17, [](const auto& key) { return key.macroIndex; }), 2);
    EXPECT_EQ(sync.KeyBytes(0, 18), slot18);

    sync.library.clear();
    sync.Sync(0);
    EXPECT_EQ(sync.Key(0, 17, [](const auto& key) { return key.functionCode; }),
              sync.model.defaults.keyFunctions[17]);
}

TEST(FindKeyMacro, TakesTheFirstMatchInLibraryOrder) {
    KeySync sync(9);
    sync.Bind(0, 1, FN_MACRO, u"FPS", u"combo");
    sync.Key(0, 1, [&](const auto& key) { EXPECT_EQ(FindKeyMacro(sync.library, key), 1); });
    // Combo at 1 hid the record fps/combo at 4. Without the first two records that one sits at 4 -
    // 2 = 2 and becomes the match.
    sync.library.erase(sync.library.begin(), sync.library.begin() + 2);
    sync.Key(0, 1, [&](const auto& key) { EXPECT_EQ(FindKeyMacro(sync.library, key), 2); });
    sync.library.clear();
    sync.Key(0, 1, [&](const auto& key) { EXPECT_EQ(FindKeyMacro(sync.library, key), -1); });
}

} // namespace
} // namespace velqor
