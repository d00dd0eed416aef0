/*
 * Checks how a macro library is saved to and loaded from a model's data file, and how names are
 * looked up in it. A sound file must come back byte for byte. A damaged one is loaded as far as
 * possible, with its values repaired and a problem counted, and a path that cannot be read is
 * moved aside under a name ending in .bad. The file tests work in the fixture's data folder, while
 * the name tests use libraries in memory.
 */
#include "model/MacroLibrary.h"

#include "MacroFixture.h"
#include "StorageFixture.h"
#include "model/ProfileStorage.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace velqor {
namespace {

namespace fs = std::filesystem;
using test::Concat;
using test::Entry;
using test::StorageTest;

class MacroFileRoundTrip : public StorageTest, public testing::WithParamInterface<int> {};

TEST_P(MacroFileRoundTrip, RecordsComeBackInOrderByteForByte) {
    const ModelDescriptor& model = Model(GetParam());
    MacroLibrary library;
    EXPECT_EQ(LoadMacroData(model, dataFolder, library).outcome, MacroLoadOutcome::NoFile);
    EXPECT_TRUE(library.empty());
    EXPECT_FALSE(fs::exists(ModelDataFolder(dataFolder, model))) << "loading makes no folder";

    // A directory added after another, a macro of the older one behind it, a directory record
    // that carries a name, a record of neither kind and an imported locked macro.
    library.push_back(Entry(model, u"FPS", u"", 1));
    library.push_back(Entry(model, u"FPS", u"Combo", 0));
    library.push_back(Entry(model, u"RPG", u"odd", 1));
    library.push_back(Entry(model, u"fps", u"Later", 0));
    library.push_back(Entry(model, u"X", u"Neither", 2));
    library[1]->ActionCount() = 2;
    library[1]->LoopCount() = 3;
    library[1]->ActionBytes()[1] = 0xF1;
    library[1]->ActionBytes().back() = 0x7F; // the last step travels too
    library[3]->Visit([](auto& r) { r.locked = 1; });
    ASSERT_TRUE(SaveMacroData(model, dataFolder, library));
    const fs::path file = MacroDataPath(dataFolder, model);
    // The file consists of records alone, with no header or count, so the number of records
    // follows from its size.
    EXPECT_EQ(fs::file_size(file), 5 * model.macroRecordSize);

    MacroLibrary loaded;
    const MacroLoadReport report = LoadMacroData(model, dataFolder, loaded);
    EXPECT_EQ(report.outcome, MacroLoadOutcome::Loaded);
    EXPECT_EQ(report.repairedRecords, 0u);
    ASSERT_EQ(loaded.size(), 5u);
    EXPECT_EQ(Concat(loaded), Concat(library));
    // Names come from directory records: RPG counts although its record carries a name, while X,
    // whose flag is 2, is left out. The macro under "fps" adds no second entry.
    EXPECT_EQ(MacroDirectoryNames(loaded), (std::vector<std::u16string>{u"FPS", u"RPG"}));
    EXPECT_FALSE(loaded[4]->IsDirectoryRecord());
    EXPECT_FALSE(loaded[4]->IsMacroRecord());
    EXPECT_EQ(problems, 0);

    // Removing everything leaves an empty file, which loads as an empty library.
    loaded.clear();
    ASSERT_TRUE(SaveMacroData(model, dataFolder, loaded));
    EXPECT_EQ(fs::file_size(file), 0u);
    // An empty file is a valid library and gives Loaded, unlike the missing file at the start,
    // which gave NoFile.
    EXPECT_EQ(LoadMacroData(model, dataFolder, loaded).outcome, MacroLoadOutcome::Loaded);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(BothRecordSizes, MacroFileRoundTrip, testing::Values(9, 11),
                         [](const auto& info) { return "Model" + std::to_string(info.param); });

struct DamagedMacroFile {
    const char* name;
    // Builds the file's content from the record size, which is known once the test has picked its
    // model.
    std::function<std::vector<std::uint8_t>(std::size_t recordSize)> bytes;
    MacroLoadOutcome outcome;
    std::size_t records;
    // Runs after the record count has been asserted, so it may index up to records - 1 unchecked.
    std::function<void(const MacroLibrary&)> check;
};

const DamagedMacroFile kDamagedMacroFiles[] = {
    {"PartialTail",
     [](std::size_t size) {
         // One whole zero record is followed by 100 bytes of 0x41. The load makes the tail a
         // second record and fills its missing bytes with zeros. Two bytes of 0x41 read as the
         // unit 0x4141, and the last of the field's 50 units gives way to the terminator.
         std::vector<std::uint8_t> bytes(size + 100, 0);
         std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(size), bytes.end(), 0x41);
         return bytes;
     },
     MacroLoadOutcome::LoadedTail, 2,
     [](const MacroLibrary& library) {
         // The tail's 100 bytes are its directory field, cut back to 49 units.
         EXPECT_EQ(library[1]->Directory(), std::u16string(49, u'\u4141'));
         const auto tail = library[1]->Bytes().subspan(100);
         EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](auto b) { return b == 0; }));
     }},
    {"OneByte", [](std::size_t) { return std::vector<std::uint8_t>{7}; },
     MacroLoadOutcome::LoadedTail, 1,
     [](const MacroLibrary& library) { EXPECT_EQ(library[0]->Bytes()[0], 7); }},
    {"NamesWithoutTerminatorAndTooManySteps",
     [](std::size_t size) {
         // The first 200 bytes are the two name fields of 50 units, here without terminators, and
         // the step count lies at offset 204. The file's size is right, so the outcome stays
         // Loaded; the values are repaired, with 60000 steps cut to 230.
         std::vector<std::uint8_t> bytes(size, 0);
         std::fill(bytes.begin(), bytes.begin() + 200, 0x62);
         const std::int32_t count = 60000;
         std::memcpy(bytes.data() + 204, &count, 4);
         return bytes;
     },
     MacroLoadOutcome::Loaded, 1,
     [](const MacroLibrary& library) {
         EXPECT_EQ(library[0]->Directory().size(), 49u);
         EXPECT_EQ(library[0]->Name().size(), 49u);
         EXPECT_EQ(library[0]->ActionCount(), 230);
     }},
};

class DamagedMacroData : public StorageTest,
                         public testing::WithParamInterface<DamagedMacroFile> {};

TEST_P(DamagedMacroData, LoadsWhatItCanAndKeepsTheFile) {
    const DamagedMacroFile& c = GetParam();
    const ModelDescriptor& model = Model(9);
    const fs::path file = MacroDataPath(dataFolder, model);
    const std::vector<std::uint8_t> original = c.bytes(model.macroRecordSize);
    WriteBytes(file, original);

    MacroLibrary library;
    EXPECT_EQ(LoadMacroData(model, dataFolder, library).outcome, c.outcome);
    ASSERT_EQ(library.size(), c.records);
    c.check(library);
    // Holds for the Loaded case too, because repairing a record is reported as a problem.
    EXPECT_GT(problems, 0);
    EXPECT_EQ(ReadBytes(file), original) << "the load rewrites nothing";
    if (c.outcome == MacroLoadOutcome::LoadedTail) {
        EXPECT_EQ(ReadBytes(file.string() + ".bad"), original);
    }

    // The next save writes whole records; the copy keeps what the file held.
    ASSERT_TRUE(SaveMacroData(model, dataFolder, library));
    // The file grows to whole records: in the OneByte case from 1 byte to a full record, in
    // PartialTail from one record and 100 bytes to two records.
    EXPECT_EQ(fs::file_size(file), c.records * model.macroRecordSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedMacroData, testing::ValuesIn(kDamagedMacroFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, AnUnreadableMacroFileIsMovedAsideAndTheLibraryStartsEmpty) {
    const ModelDescriptor& model = Model(9);
    const fs::path file = MacroDataPath(dataFolder, model);
    fs::create_directories(file); // a folder where the file should be
    WriteBytes(file / "inside", {1, 2});
    MacroLibrary library;
    EXPECT_EQ(LoadMacroData(model, dataFolder, library).outcome, MacroLoadOutcome::Recovered);
    EXPECT_TRUE(library.empty());
    // The folder was moved with its content, so nothing in it is lost and the path is free for the
    // save below.
    EXPECT_EQ(ReadBytes(fs::path(file.string() + ".bad") / "inside"),
              (std::vector<std::uint8_t>{1, 2}));

    library.push_back(Entry(model, u"FPS", u"", 1));
    ASSERT_TRUE(SaveMacroData(model, dataFolder, library));
    EXPECT_EQ(fs::file_size(file), model.macroRecordSize);
}

TEST_F(StorageTest, ARecordOfAnotherSizeIsNotSavedAndTheFileStays) {
    const ModelDescriptor& model = Model(9);
    MacroLibrary library;
    library.push_back(Entry(model, u"FPS", u"", 1));
    ASSERT_TRUE(SaveMacroData(model, dataFolder, library));
    const auto stored = ReadBytes(MacroDataPath(dataFolder, model));
    // Model 11's record has another size. With nothing but sizes to separate the records in a
    // file, one such record would shift the start of those behind it, so the save refuses the
    // whole library and leaves the earlier file in place.
    library.push_back(Entry(Model(11), u"FPS", u"Wide", 0));
    EXPECT_FALSE(SaveMacroData(model, dataFolder, library));
    EXPECT_EQ(ReadBytes(MacroDataPath(dataFolder, model)), stored);
    EXPECT_GT(problems, 0);
}

TEST(MacroLibrary, NameTestsIgnoreCaseWithinTheirScopes) {
    const ModelDescriptor& model = Model(11);
    MacroLibrary library;
    EXPECT_FALSE(MacroNameExists(library, u"Combo"));
    library.push_back(Entry(model, u"FPS", u"", 1));
    library.push_back(Entry(model, u"FPS", u"Combo", 0));
    library.push_back(Entry(model, u"RPG", u"Named", 1));
    EXPECT_TRUE(MacroNameExists(library, u"cOMBO"));
    EXPECT_TRUE(MacroNameExists(library, u"named")) << "directory records count too";
    EXPECT_FALSE(MacroNameExists(library, u"FPS")) << "a directory name is no macro name";
    EXPECT_FALSE(MacroNameExists(library, u"Combo_1"));

    // The directory test looks at every record's directory; the per-directory test needs both.
    library.push_back(Entry(model, u"Orphans", u"Lost", 0));
    // Without records even an empty directory name is not found.
    EXPECT_FALSE(MacroDirectoryExists(MacroLibrary{}, u""));
    EXPECT_TRUE(MacroDirectoryExists(library, u"rpg"));
    EXPECT_TRUE(MacroDirectoryExists(library, u"ORPHANS")) << "a macro's directory counts";
    EXPECT_FALSE(MacroDirectoryExists(library, u"Combo"));
    EXPECT_TRUE(MacroNameExistsInDirectory(library, u"fps", u"COMBO"));
    // Both names occur in the library, but not together in one record.
    EXPECT_FALSE(MacroNameExistsInDirectory(library, u"RPG", u"Combo"));
    EXPECT_TRUE(MacroNameExistsInDirectory(library, u"FPS", u"")) << "the directory record";
    // An empty name still needs a record in the given directory, and Nowhere has none.
    EXPECT_FALSE(MacroNameExistsInDirectory(library, u"Nowhere", u""));
}

} // namespace
} // namespace velqor
