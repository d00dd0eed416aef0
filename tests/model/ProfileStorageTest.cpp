/*
 * Drives LoadProfileData and SaveProfileData against files in a temporary folder and checks the
 * reported outcome, the profiles in memory and the bytes on disk. With no file, a load starts with
 * one default profile; a file too short for one profile is set aside under a .bad name and
 * replaced by a default; bad fields inside whole records are repaired in memory. Later tests break
 * a save at different points and expect the earlier file to survive. The folder lives for one
 * test, so a test has to create the file it wants to load.
 */
#include "model/ProfileStorage.h"

#include "StorageFixture.h"
#include "model/FileIo.h"
#include "model/FunctionCodes.h"
#include "model/ProfileDefaults.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velqor {
namespace {

namespace fs = std::filesystem;
using test::StorageTest;

class ProfileFileRoundTrip : public StorageTest, public testing::WithParamInterface<int> {};

TEST_P(ProfileFileRoundTrip, FirstStartThenSaveAndLoadKeepEveryByte) {
    const ModelDescriptor& model = Model(GetParam());
    ProfileList profiles;
    ProfileFileHeader header(model);
    const ProfileLoadReport first =
        LoadProfileData(model, dataFolder, profiles, header, u"Profile");
    EXPECT_EQ(first.outcome, ProfileLoadOutcome::StartedFresh);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]->Name(), u"Profile1");
    const fs::path file = ProfileDataPath(dataFolder, model);
    // One profile makes 4 + 6 records: the 4-byte current index, five record-sized reserved
    // blocks, then the profile itself. With two profiles the same sum gives 4 + 7 records.
    EXPECT_EQ(fs::file_size(file), 4 + 6 * model.recordSize);
    EXPECT_EQ(problems, 0);

    // A second profile with changes, a current index and bytes in the reserved blocks.
    ProfileRecord& second = CreateDefaultProfile(model, profiles, u"Profile");
    second.SetAppPath(3, u"/opt/game/bin");
    second.LightMode() = 7;
    // Set through the raw bytes because the profile type differs between models. Byte 1 of a key
    // record is its function code, so this changes the first key in whichever layout is under
    // test.
    second.Bytes()[model.keyRecordOffset + 1] = FN_MACRO;
    header.SetCurrentIndex(1);
    // First byte of the fourth reserved block. A save that wrote zeros there instead of the
    // header's own bytes would lose it.
    header.Bytes()[4 + 3 * model.recordSize] = 0xAB;
    ASSERT_TRUE(SaveProfileData(model, dataFolder, profiles, header));
    const std::vector<std::uint8_t> saved = ReadBytes(file);
    EXPECT_EQ(saved.size(), 4 + 7 * model.recordSize);

    ProfileList loaded;
    ProfileFileHeader loadedHeader(model);
    EXPECT_EQ(LoadProfileData(model, dataFolder, loaded, loadedHeader, u"Profile").outcome,
              ProfileLoadOutcome::Loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(*loaded[0], *profiles[0]);
    EXPECT_EQ(*loaded[1], *profiles[1]);
    EXPECT_EQ(loadedHeader.CurrentIndex(), 1);
    // Saving what was just loaded has to give identical bytes, which also covers content that no
    // accessor shows, such as the 0xAB in the header.
    ASSERT_TRUE(SaveProfileData(model, dataFolder, loaded, loadedHeader));
    EXPECT_EQ(ReadBytes(file), saved);
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
}

// Range leaves out its upper bound, so this runs models 1 to 11.
INSTANTIATE_TEST_SUITE_P(AllModels, ProfileFileRoundTrip, testing::Range(1, 12),
                         [](const auto& info) { return "Model" + std::to_string(info.param); });

// A model-9 file assembled by hand: header, then records, raw.
std::vector<std::uint8_t> Model9File(std::int32_t currentIndex, std::size_t records,
                                     const std::function<void(ProfileRecord&, std::size_t)>& edit) {
    const ModelDescriptor& model = Model(9);
    std::vector<std::uint8_t> bytes(model.fileHeaderSize, 0);
    std::memcpy(bytes.data(), &currentIndex, 4);
    for (std::size_t i = 0; i < records; ++i) {
        ProfileRecord record(model);
        ResetProfile(record, model);
        record.SetName(u"P" + ToUtf16(std::to_string(i)));
        // Runs after the reset and the naming, so an edit has the last word and can store values
        // that a setter would cut short, such as a name without a terminator.
        edit(record, i);
        bytes.insert(bytes.end(), record.Bytes().begin(), record.Bytes().end());
    }
    return bytes;
}

// One row of the damaged-file table: the content to put on disk, the outcome and profile count the
// load must report, and further checks on the result. The content is a function, so it is built
// when the test runs and not while the table is initialised.
struct DamagedFile {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    ProfileLoadOutcome outcome;
    std::size_t profiles;
    std::function<void(const ProfileList&, const ProfileFileHeader&)> check;
};

const auto kNoEdit = [](ProfileRecord&, std::size_t) {};
const auto kNoCheck = [](const ProfileList&, const ProfileFileHeader&) {};

const DamagedFile kDamagedFiles[] = {
    {"Empty", [] { return std::vector<std::uint8_t>{}; }, ProfileLoadOutcome::Recovered, 1,
     kNoCheck},
    {"OneByte", [] { return std::vector<std::uint8_t>{7}; }, ProfileLoadOutcome::Recovered, 1,
     kNoCheck},
    {"HeaderOnly", [] { return Model9File(0, 0, kNoEdit); }, ProfileLoadOutcome::Recovered, 1,
     kNoCheck},
    {"ShortOfOneRecord",
     [] {
         // One byte short of header plus record leaves no whole profile, so there is nothing to
         // keep and the load falls back to a default.
         auto bytes = Model9File(0, 1, kNoEdit);
         bytes.pop_back();
         return bytes;
     },
     ProfileLoadOutcome::Recovered, 1, kNoCheck},
    {"OtherLayout",
     [] {
         // As long as a one-profile file of model 1, but loaded as model 9. No profile is taken
         // from it.
         const ModelDescriptor& one = Model(1);
         std::vector<std::uint8_t> bytes(one.fileHeaderSize + one.recordSize, 0);
         return bytes;
     },
     ProfileLoadOutcome::Recovered, 1, kNoCheck},
    {"PartialTail",
     [] {
         // Two whole records followed by 100 stray bytes. Both records load and the index 1 stays
         // valid, but the outcome is LoadedTail, so the file is also kept aside.
         auto bytes = Model9File(1, 2, kNoEdit);
         bytes.resize(bytes.size() + 100, 0x55);
         return bytes;
     },
     ProfileLoadOutcome::LoadedTail, 2,
     [](const ProfileList& list, const ProfileFileHeader& header) {
         EXPECT_EQ(list[1]->Name(), u"P1");
         EXPECT_EQ(header.CurrentIndex(), 1);
     }},
    {"NameWithoutTerminator",
     [] {
         // Fills the fields up to their last unit: 100 for the name, 500 for a path, 50 for a
         // macro name. The repair gives up that last unit for the terminator, which leaves 99 and
         // 499 units of text.
         return Model9File(0, 1, [](ProfileRecord& r, std::size_t) {
             std::fill(std::begin(r.Head().name), std::end(r.Head().name), u'x');
             std::fill(std::begin(r.Head().appPaths[2].path), std::end(r.Head().appPaths[2].path),
                       u'p');
             r.As<StandardProfile>()->keys[5].macroName[49] = u'm';
         });
     },
     ProfileLoadOutcome::Loaded, 1,
     [](const ProfileList& list, const ProfileFileHeader&) {
         EXPECT_EQ(list[0]->Name(), std::u16string(99, u'x'));
         EXPECT_EQ(list[0]->AppPath(2).size(), 499u);
         EXPECT_EQ(list[0]->As<StandardProfile>()->keys[5].macroName[49], u'\0');
         // The edit did not touch this field, so it must still hold the value from ResetProfile.
         EXPECT_EQ(list[0]->LightMode(), 5);
     }},
    {"ActionCount60000",
     [] {
         return Model9File(0, 1, [](ProfileRecord& r, std::size_t) {
             r.As<StandardProfile>()->keys[2].actionCount = 60000;
         });
     },
     ProfileLoadOutcome::Loaded, 1,
     [](const ProfileList& list, const ProfileFileHeader&) {
         // The count is clamped to the number of action slots in a key, 230. Without that, a loop
         // trusting the stored 60000 would run far past the array.
         EXPECT_EQ(list[0]->As<StandardProfile>()->keys[2].actionCount, 230);
     }},
    {"CurrentIndexOutOfRange", [] { return Model9File(5, 2, kNoEdit); }, ProfileLoadOutcome::Loaded,
     2,
     [](const ProfileList&, const ProfileFileHeader& header) {
         // Index 5 with two profiles points at nothing, so the first one is chosen. The outcome is
         // still Loaded and the file on disk keeps its 5.
         EXPECT_EQ(header.CurrentIndex(), 0);
     }},
    {"NegativeCurrentIndex", [] { return Model9File(-1, 1, kNoEdit); }, ProfileLoadOutcome::Loaded,
     1,
     [](const ProfileList&, const ProfileFileHeader& header) {
         EXPECT_EQ(header.CurrentIndex(), 0);
     }},
};

class DamagedProfileFile : public StorageTest, public testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedProfileFile, IsRepairedOrKeptAside) {
    const DamagedFile& c = GetParam();
    const ModelDescriptor& model = Model(9);
    const fs::path file = ProfileDataPath(dataFolder, model);
    const std::vector<std::uint8_t> original = c.bytes();
    WriteBytes(file, original);

    ProfileList profiles;
    ProfileFileHeader header(model);
    const ProfileLoadReport report =
        LoadProfileData(model, dataFolder, profiles, header, u"Profile");
    EXPECT_EQ(report.outcome, c.outcome);
    // Has to stop the test on a mismatch, because the row's check and the code below index into
    // the list.
    ASSERT_EQ(profiles.size(), c.profiles);
    c.check(profiles, header);

    const fs::path bad = file.string() + ".bad";
    if (c.outcome == ProfileLoadOutcome::Loaded) {
        EXPECT_EQ(ReadBytes(file), original); // nothing rewritten by the load
        EXPECT_FALSE(fs::exists(bad));
    } else {
        EXPECT_EQ(ReadBytes(bad), original); // the damaged file is kept whole
        EXPECT_GT(problems, 0);
    }
    // Only a Recovered load is required to leave a new file with a single default profile; a load
    // with a tail is not checked for what it leaves in the main file.
    if (c.outcome == ProfileLoadOutcome::Recovered) {
        EXPECT_EQ(profiles[0]->Name(), u"Profile1");
        EXPECT_EQ(fs::file_size(file), 4 + 6 * model.recordSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedProfileFile, testing::ValuesIn(kDamagedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A default left to the caller is not written, and the next load makes the same one again.
TEST_F(StorageTest, ADefaultLeftToTheCallerIsMadeAgainUntilSaved) {
    const ModelDescriptor& model = Model(9);
    ProfileList first;
    ProfileFileHeader header(model);
    EXPECT_EQ(
        LoadProfileData(model, dataFolder, first, header, u"Profile", FreshProfileWrite::ByCaller)
            .outcome,
        ProfileLoadOutcome::StartedFresh);
    EXPECT_FALSE(fs::exists(ProfileDataPath(dataFolder, model)));
    ProfileList again;
    EXPECT_EQ(LoadProfileData(model, dataFolder, again, header, u"Profile").outcome,
              ProfileLoadOutcome::StartedFresh);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    // Equal bytes mean that a default holds nothing that varies between loads, so a caller may
    // delay the save without the profile changing.
    EXPECT_EQ(*first[0], *again[0]);
}

// A long list is read in parts; every profile comes back in its place.
TEST_F(StorageTest, ALongListIsLoadedWholeAndInOrder) {
    const ModelDescriptor& model = Model(9);
    ProfileList profiles;
    // The loop number goes into the light mode, so two records swapped or read twice would fail
    // the comparison below.
    for (int i = 0; i < 67; ++i)
        CreateDefaultProfile(model, profiles, u"Profile").LightMode() =
            static_cast<std::uint8_t>(i);
    ProfileFileHeader header(model);
    header.SetCurrentIndex(66);
    ASSERT_TRUE(SaveProfileData(model, dataFolder, profiles, header));

    ProfileList loaded;
    ProfileFileHeader loadedHeader(model);
    EXPECT_EQ(LoadProfileData(model, dataFolder, loaded, loadedHeader, u"Profile").outcome,
              ProfileLoadOutcome::Loaded);
    ASSERT_EQ(loaded.size(), profiles.size());
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(*loaded[i], *profiles[i]) << "profile " << i;
    EXPECT_EQ(loadedHeader.CurrentIndex(), 66);
}

// A read made ahead stands only while the file is the one it read.
TEST_F(StorageTest, AReadMadeAheadIsTakenOnlyWhileTheFileIsUnchanged) {
    const ModelDescriptor& model = Model(9);
    // ASSERT_TRUE leaves only this lambda: a failed save is recorded, but the test carries on.
    const auto saveNamed = [&](std::u16string_view name) {
        ProfileList profiles;
        CreateDefaultProfile(model, profiles, u"Profile").SetName(name);
        ASSERT_TRUE(SaveProfileData(model, dataFolder, profiles, ProfileFileHeader(model)));
    };
    // Loads with ByCaller, so the load does not write a default to disk and disturb the steps that
    // follow.
    const auto loadedName = [&](std::optional<ProfileFileRead> ahead) {
        ProfileList profiles;
        ProfileFileHeader header(model);
        LoadProfileData(model, dataFolder, profiles, header, u"Profile",
                        FreshProfileWrite::ByCaller, std::move(ahead));
        return profiles.empty() ? std::u16string() : std::u16string(profiles[0]->Name());
    };
    // Marks a read so that taking it shows.
    const auto readAheadMarked = [&](const fs::path& folder) {
        ProfileFileRead read = ReadProfileFile(model, folder);
        // The new name exists only in the read, not in the file. A load returning "ahead"
        // therefore used the read, and one returning the stored name went to the disk. A read of
        // an absent file may have no profile to mark.
        if (!read.profiles.empty())
            read.profiles[0]->SetName(u"ahead");
        return read;
    };

    saveNamed(u"stored");
    EXPECT_EQ(loadedName(readAheadMarked(dataFolder)), u"ahead");

    // The file is replaced between the read and the load, so the read is out of date and must be
    // dropped.
    ProfileFileRead beforeSave = readAheadMarked(dataFolder);
    saveNamed(u"saved since");
    EXPECT_EQ(loadedName(std::move(beforeSave)), u"saved since");

    // The copy has the same content but lies in another folder, so a read of it must not stand in
    // for the file in dataFolder.
    const fs::path otherFolder = dataFolder / "other";
    fs::create_directories(ModelDataFolder(otherFolder, model));
    fs::copy_file(ProfileDataPath(dataFolder, model), ProfileDataPath(otherFolder, model));
    EXPECT_EQ(loadedName(readAheadMarked(otherFolder)), u"saved since");

    fs::remove(ProfileDataPath(dataFolder, model));
    // Absence can go out of date too: a file made after this read must be loaded, not hidden
    // behind a fresh default.
    ProfileFileRead whileAbsent = readAheadMarked(dataFolder);
    EXPECT_TRUE(whileAbsent.absent);
    saveNamed(u"made since");
    EXPECT_EQ(loadedName(std::move(whileAbsent)), u"made since");
}

TEST_F(StorageTest, AnEarlierBadCopyIsNotOverwritten) {
    const ModelDescriptor& model = Model(9);
    const fs::path file = ProfileDataPath(dataFolder, model);
    WriteBytes(file.string() + ".bad", {1, 2, 3});
    // A single byte cannot hold a header, so the load has to set it aside. The name .bad is taken,
    // so it goes to .bad.1.
    WriteBytes(file, {9});
    ProfileList profiles;
    ProfileFileHeader header(model);
    LoadProfileData(model, dataFolder, profiles, header, u"Profile");
    EXPECT_EQ(ReadBytes(file.string() + ".bad"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(file.string() + ".bad.1"), std::vector<std::uint8_t>{9});
}

// Starts from a file on disk with one profile and a list in memory with two. A save that got
// through would change the file, so comparing with the bytes in before shows whether it was left
// alone.
class SavedProfiles : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        file = ProfileDataPath(dataFolder, model);
        LoadProfileData(model, dataFolder, profiles, header, u"Profile");
        before = ReadBytes(file);
        CreateDefaultProfile(model, profiles, u"Profile");
    }

    // Also lists the folder, so a temporary or .bad file left next to pro.data fails the test even
    // when the old bytes are intact.
    void ExpectOldFileWhole() {
        EXPECT_EQ(ReadBytes(file), before);
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            EXPECT_EQ(entry.path().filename(), "pro.data") << "left behind: " << entry.path();
        }
    }

    // Has to be declared before header, whose initialiser uses it.
    const ModelDescriptor& model = Model(11);
    ProfileList profiles;
    ProfileFileHeader header{model};
    fs::path file;
    std::vector<std::uint8_t> before;
};

TEST_F(SavedProfiles, AWriteThatFailsHalfWayLeavesTheOldFile) {
    const bool saved = WriteFileAtomically(file, [&](FileSink& sink) {
        // The write comes first and puts 1000 bytes in the sink; the result is then false whatever
        // the write returned, which tells WriteFileAtomically to give up.
        return sink.Write(profiles[1]->Bytes().first(1000)) && false;
    });
    EXPECT_FALSE(saved);
    EXPECT_GT(problems, 0);
    ExpectOldFileWhole();
}

TEST_F(SavedProfiles, AProcessEndingBeforeTheRenameLeavesTheOldFile) {
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run,
    // and the parent then examines the folder that both share.
    EXPECT_EXIT(WriteFileAtomically(file,
                                    [&](FileSink& sink) {
                                        sink.Write(profiles[1]->Bytes());
                                        ::_exit(3); // the program dies mid-save
                                        // Not reached, but it gives the lambda its bool result.
                                        return true;
                                    }),
                testing::ExitedWithCode(3), "");
    // Compares only the file itself: a process that ends this way cannot clean up after itself, so
    // leftovers are not ruled out here.
    EXPECT_EQ(ReadBytes(file), before);
    ProfileList loaded;
    ProfileFileHeader loadedHeader(model);
    EXPECT_EQ(LoadProfileData(model, dataFolder, loaded, loadedHeader, u"Profile").outcome,
              ProfileLoadOutcome::Loaded);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(SavedProfiles, AFolderThatCannotBeMadeFailsTheSaveLoudly) {
    // An ordinary file sits where the folder should be, so no directory can be created below it.
    const fs::path blocked = dataFolder / "blocked";
    WriteBytes(blocked, {1});
    EXPECT_FALSE(SaveProfileData(model, blocked, profiles, header));
    EXPECT_GT(problems, 0);
    ExpectOldFileWhole();
}

TEST_F(SavedProfiles, RecordsOfAnotherLayoutAreNotSaved) {
    // One foreign record is enough to refuse the whole list, and the valid profiles before it are
    // not written either.
    profiles.push_back(std::make_unique<ProfileRecord>(Model(9)));
    EXPECT_FALSE(SaveProfileData(model, dataFolder, profiles, header));
    ExpectOldFileWhole();
}

TEST(ProfileNames, DefaultNamesAreMadeUnique) {
    const ModelDescriptor& model = Model(9);
    ProfileList profiles;
    CreateDefaultProfile(model, profiles, u"Profile");
    profiles.push_back(std::make_unique<ProfileRecord>(model));
    profiles.back()->SetName(u"Profile4");
    profiles.push_back(std::make_unique<ProfileRecord>(model));
    profiles.back()->SetName(u"profile4_1");
    // The list holds three profiles, so the first candidate is Profile4. That is taken, and
    // Profile4_1 clashes with profile4_1 because case is ignored, which leaves Profile4_2.
    EXPECT_EQ(CreateDefaultProfile(model, profiles, u"Profile").Name(), u"Profile4_2");

    // A base that leaves no room for the suffix gives up its last units.
    const std::u16string full(99, u'a');
    const auto used = [&](std::u16string_view name) { return name == full; };
    // The limit is 99 units and "_1" needs two, so 97 units of the base remain.
    EXPECT_EQ(MakeUniqueName(full, 99, used), full.substr(0, 97) + u"_1");
}

} // namespace
} // namespace velqor
