/*
 * Covers the way of a profile out to a file and back in, and the clean-up an import needs. A
 * record is exported as its bare bytes, so reading it accepts a file only if its size matches the
 * model's record, and reports the reason when it does not. Accepted records have bad text and
 * counts repaired. Two further steps work on records in memory: one makes the profile name unique
 * in the list, the other adds the macros bound to keys to the library.
 */
#include "model/ProfileExchange.h"

#include "StorageFixture.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"
#include "model/ProfileStorage.h"

#include <cstring>
#include <gtest/gtest.h>

namespace velqor {
namespace {

namespace fs = std::filesystem;
using test::StorageTest;

// The storage fixture is already a test class, so the parameter is added through the interface.
class ProfileExportRoundTrip : public StorageTest, public testing::WithParamInterface<int> {};

TEST_P(ProfileExportRoundTrip, ExportedRecordReadsBackUnchanged) {
    const ModelDescriptor& model = Model(GetParam());
    ProfileRecord record(model);
    ResetProfile(record, model);
    record.SetName(u"Gaming");
    record.SetAppPath(0, u"C:/Games/game.exe");
    record.Bytes().back() = 1; // the last byte travels too
    const fs::path file = dataFolder / "Gaming.pro";
    ASSERT_TRUE(ExportProfile(file, record));
    EXPECT_EQ(fs::file_size(file), model.recordSize);

    // Starts as an error so that None afterwards proves a successful read sets it.
    ProfileFileError error = ProfileFileError::Unreadable;
    const auto read = ReadProfileFile(file, model, &error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(error, ProfileFileError::None);
    EXPECT_EQ(*read, record);
}

// The upper end of the range is excluded, which gives models 1 to 11.
INSTANTIATE_TEST_SUITE_P(AllModels, ProfileExportRoundTrip, testing::Range(1, 12),
                         [](const auto& info) { return "Model" + std::to_string(info.param); });

// Models 4 and 9 both use the standard layout of 128552 bytes, so a file from one opens in the
// other even though their macro encodings differ.
TEST_F(StorageTest, ModelsOfOneLayoutShareTheirFiles) {
    ProfileRecord record(Model(4));
    ResetProfile(record, Model(4));
    ASSERT_TRUE(ExportProfile(dataFolder / "four.pro", record));
    EXPECT_NE(ReadProfileFile(dataFolder / "four.pro", Model(9)), nullptr);
}

struct BadImport {
    const char* name;
    std::size_t size; // bytes of the file; SIZE_MAX: no file at all
    ProfileFileError error;
};

class RefusedImport : public StorageTest, public testing::WithParamInterface<BadImport> {};

// The stored profile data is read before and after the refused import, and its bytes must be the
// same. The fixture's problem count must also have gone up, so a refusal does not pass silently.
TEST_P(RefusedImport, IsRefusedAndChangesNothing) {
    const BadImport& c = GetParam();
    const ModelDescriptor& model = Model(9);
    ProfileList profiles;
    ProfileFileHeader header(model);
    LoadProfileData(model, dataFolder, profiles, header, u"Profile");
    const auto stored = ReadBytes(ProfileDataPath(dataFolder, model));

    const fs::path file = dataFolder / "offered.pro";
    // For the missing case nothing is written, so the path names no file.
    if (c.size != SIZE_MAX) {
        WriteBytes(file, std::vector<std::uint8_t>(c.size, 0x11));
    }
    // Starts as None, the opposite of the round trip above, so the refusal itself has to set the
    // reason.
    ProfileFileError error = ProfileFileError::None;
    EXPECT_EQ(ReadProfileFile(file, model, &error), nullptr);
    EXPECT_EQ(error, c.error);
    EXPECT_GT(problems, 0);
    EXPECT_EQ(ReadBytes(ProfileDataPath(dataFolder, model)), stored);
}

// The standard record is 128552 bytes, so one byte less or more is refused, and so are full
// records of the compact and XY layouts.
const BadImport kBadImports[] = {
    {"Missing", SIZE_MAX, ProfileFileError::Unreadable},
    {"Empty", 0, ProfileFileError::WrongSize},
    {"OneByte", 1, ProfileFileError::WrongSize},
    {"OneByteShort", 128551, ProfileFileError::WrongSize},
    {"OneByteLong", 128553, ProfileFileError::WrongSize},
    {"CompactRecord", 128548, ProfileFileError::WrongSize},
    {"XyRecord", 161004, ProfileFileError::WrongSize},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedImport, testing::ValuesIn(kBadImports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, ImportedRecordsAreRepaired) {
    const ModelDescriptor& model = Model(11);
    ProfileRecord record(model);
    ResetProfile(record, model);
    // Filling the whole array leaves no terminator. The name comes back as 99 characters, and the
    // step count of 60000 is cut to the limit of 230.
    std::fill(std::begin(record.Head().name), std::end(record.Head().name), u'n');
    record.As<XyProfile>()->keys[3].actionCount = 60000;
    ASSERT_TRUE(ExportProfile(dataFolder / "odd.pro", record));
    const auto read = ReadProfileFile(dataFolder / "odd.pro", model);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name(), std::u16string(99, u'n'));
    EXPECT_EQ(read->As<XyProfile>()->keys[3].actionCount, 230);
}

TEST(ProfileImport, NamesAreMadeUniqueWithoutRegardToCase) {
    const ModelDescriptor& model = Model(9);
    ProfileList profiles;
    profiles.push_back(std::make_unique<ProfileRecord>(model));
    profiles.back()->SetName(u"Gaming");
    ProfileRecord imported(model);
    imported.SetName(u"gaming");
    MakeImportedNameUnique(imported, profiles);
    EXPECT_EQ(imported.Name(), u"gaming_1");
    // The list gets its own copy named gaming_1, so renaming the record below leaves that entry
    // alone. Gaming then clashes with the first entry and Gaming_1 with the second, which leads to
    // Gaming_2.
    profiles.push_back(std::make_unique<ProfileRecord>(imported));
    imported.SetName(u"Gaming");
    MakeImportedNameUnique(imported, profiles);
    EXPECT_EQ(imported.Name(), u"Gaming_2");
}

// Both bound slots carry the name Combo, and the library already has combo in another directory.
// The check ignores case and directory, so the copies become Combo_1 and Combo_2. The second must
// also see the first, which was only just added.
TEST(ProfileImport, BoundMacrosAreRecreatedUnderUniqueNames) {
    const ModelDescriptor& model = Model(11);
    ProfileRecord record(model);
    ResetProfile(record, model);
    // A reference into the record, so the checks at the end see the names and indexes written back
    // to the keys.
    auto& keys = record.As<XyProfile>()->keys;
    for (std::size_t slot : {3, 7}) {
        keys[slot].functionCode = slot == 3 ? FN_MACRO : FN_LEFT_MACRO;
        SetText(keys[slot].macroName, u"Combo");
        SetText(keys[slot].macroDirectory, u"Old");
        keys[slot].loopCount = 4;
        keys[slot].actionCount = 2;
        keys[slot].actions[1].code = 0x04;
        keys[slot].actions[1].randomDelay = 9;
    }
    MacroLibrary library;
    for (const char16_t* name : {u"", u"combo"}) {
        library.push_back(std::make_unique<MacroEntry>(model));
        library.back()->SetDirectory(u"FPS");
        library.back()->SetName(name);
    }
    // The first entry, with the empty name, is the directory itself; the second is a macro inside
    // it.
    library[0]->IsDirectory() = 1;
    ASSERT_EQ(RecreateBoundMacros(record, model, library), 2u);
    ASSERT_EQ(library.size(), 4u);
    // New entries are appended in slot order: slot 3 becomes entry 2 and slot 7 entry 3. Each goes
    // to the top level with an empty directory, and its key is pointed at it by name and index.
    for (std::size_t i = 0; i < 2; ++i) {
        const MacroEntry& entry = *library[2 + i];
        // The size must be right before the bytes are viewed as a model 11 macro record.
        ASSERT_EQ(entry.Size(), model.macroRecordSize);
        const auto& macro = *reinterpret_cast<const MacroRecordXy*>(entry.Bytes().data());
        const auto& key = keys[i == 0 ? 3 : 7];
        const std::u16string name = i == 0 ? u"Combo_1" : u"Combo_2";
        EXPECT_EQ(TextOf(macro.name), name);
        EXPECT_EQ(TextOf(macro.directory), u"");
        EXPECT_EQ(macro.isDirectory, 0);
        EXPECT_EQ(macro.loopCount, 4);
        EXPECT_EQ(macro.actionCount, 2);
        EXPECT_EQ(macro.actions[1].randomDelay, 9);
        EXPECT_EQ(TextOf(key.macroName), name);
        EXPECT_EQ(TextOf(key.macroDirectory), u"");
        EXPECT_EQ(key.macroIndex, 2 + static_cast<int>(i));
    }

    // A freshly reset record has no key bound to a macro, so nothing is counted and the library
    // keeps its four entries.
    ProfileRecord plain(model);
    ResetProfile(plain, model);
    EXPECT_EQ(RecreateBoundMacros(plain, model, library), 0u);
    EXPECT_EQ(library.size(), 4u);
}

} // namespace
} // namespace velqor
