/*
 * Checks writing macros and macro directories to files and importing them into a library. Round
 * trips compare records byte by byte, and since an import also saves the library, the stored macro
 * data is compared with the library's records. Names that are already taken get a number, and
 * older, smaller records are converted to the model's layout. Files of a wrong size, pipes and
 * folders are refused and must leave the library as it was. The parameterised tests run for models
 * 9 and 11, whose records differ in size.
 */
#include "model/MacroExchange.h"

#include "MacroFixture.h"
#include "StorageFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velqor {
namespace {

namespace fs = std::filesystem;
using test::Concat;
using test::Entry;
using test::StorageTest;

// A macro whose every step byte is set, so that a misplaced byte shows.
std::unique_ptr<MacroEntry> FullMacro(const ModelDescriptor& model, std::u16string_view directory,
                                      std::u16string_view name, std::uint8_t seed) {
    auto entry = Entry(model, directory, name, 0);
    entry->LoopCount() = 3;
    entry->ActionCount() = 230;
    entry->Visit([](auto& r) { r.locked = 1; });
    // The counter wraps from 255 to 0, so values repeat after 256 bytes, but neighbouring steps
    // still differ. The seed sets the first value: 1 for Combo, 9 for Heal and 5 for Later, which
    // keeps the macros apart.
    std::uint8_t value = seed;
    for (std::uint8_t& byte : entry->ActionBytes()) {
        byte = value++;
    }
    return entry;
}

std::vector<std::uint8_t> Bytes(const MacroEntry& entry) {
    return {entry.Bytes().begin(), entry.Bytes().end()};
}

LegacyMacroRecord PatternedLegacy() {
    LegacyMacroRecord legacy{};
    SetText(legacy.directory, u"Old");
    SetText(legacy.name, u"Legacy");
    legacy.loopCount = 7;
    legacy.actionCount = 190;
    legacy.locked = 1;
    auto* steps = reinterpret_cast<std::uint8_t*>(legacy.actions);
    for (std::size_t k = 0; k < sizeof(legacy.actions); ++k) {
        // Gives 1, 8, 15 and so on, modulo 256. As 7 is odd, the values repeat only after 256
        // bytes, or 16 steps of 16 bytes, so a step copied to a nearby place does not match.
        steps[k] = static_cast<std::uint8_t>(k * 7 + 1);
    }
    return legacy;
}

std::vector<std::uint8_t> LegacyBytes(const LegacyMacroRecord& legacy) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&legacy);
    return {bytes, bytes + sizeof(legacy)};
}

class Exchange : public StorageTest, public testing::WithParamInterface<int> {
protected:
    const ModelDescriptor& model() const { return Model(GetParam()); }
    fs::path File(const char* name) const { return dataFolder / name; }
    fs::path MacroData() const { return MacroDataPath(dataFolder, model()); }

    // FPS with Combo and combo_1, RPG with one macro, and a macro of FPS behind RPG.
    MacroLibrary Library() const {
        MacroLibrary library;
        library.push_back(Entry(model(), u"FPS", u"", 1));
        library.push_back(FullMacro(model(), u"FPS", u"Combo", 1));
        library.push_back(Entry(model(), u"FPS", u"combo_1", 0));
        library.push_back(Entry(model(), u"RPG", u"", 1));
        library.push_back(FullMacro(model(), u"RPG", u"Heal", 9));
        library.push_back(FullMacro(model(), u"fps", u"Later", 5));
        return library;
    }
};

TEST_P(Exchange, DirectoryAndMacroFilesRoundTripByteForByte) {
    const MacroLibrary source = Library();
    const fs::path mdats = File("FPS.mdats");
    ASSERT_TRUE(ExportMacroDirectory(mdats, source, u"fps"));
    // Records 0, 1, 2 and 5 of the source belong to FPS; the last is spelled "fps" and stands
    // behind RPG, so the export has to search the whole library.
    EXPECT_EQ(fs::file_size(mdats), 4 * model().macroRecordSize) << "case is ignored";

    MacroLibrary fresh;
    const auto directory = ImportMacroDirectoryFile(model(), dataFolder, fresh, mdats);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->directory, u"FPS");
    EXPECT_TRUE(directory->addedDirectory);
    EXPECT_EQ(directory->firstIndex, 0u);
    EXPECT_TRUE(directory->saved);
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_EQ(Bytes(*fresh[1]), Bytes(*source[1]));
    // The import has saved too, so the stored file must hold exactly the library's records.
    EXPECT_EQ(ReadBytes(MacroData()), Concat(fresh));
    const fs::path again = File("again.mdats");
    ASSERT_TRUE(ExportMacroDirectory(again, fresh, u"FPS"));
    // The directory name is the first field of a record, so the respelled one starts at 3 *
    // macroRecordSize. Three UTF-16 units make the 6 bytes replaced; the terminator behind them
    // stays.
    std::vector<std::uint8_t> expected = ReadBytes(mdats);
    // The exported record of "fps" comes back under the directory's own spelling.
    std::memcpy(expected.data() + 3 * model().macroRecordSize, u"FPS", 6);
    EXPECT_EQ(ReadBytes(again), expected);

    // The same directory imported again lands beside it; FPS itself is unchanged.
    const auto second = ImportMacroDirectoryFile(model(), dataFolder, fresh, mdats);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->directory, u"FPS_1");
    // The four records of FPS fill indexes 0 to 3, so the new directory record lands at 4 and its
    // macros follow it.
    EXPECT_EQ(second->firstIndex, 4u);
    ASSERT_EQ(fresh.size(), 8u);
    EXPECT_EQ(MacroDirectoryNames(fresh), (std::vector<std::u16string>{u"FPS", u"FPS_1"}));
    EXPECT_EQ(fresh[5]->Name(), u"Combo");
    EXPECT_EQ(fresh[7]->Name(), u"Later");

    // One macro: exported, then imported into a directory that holds its name.
    const fs::path macro = File("Combo.macro");
    ASSERT_TRUE(ExportMacro(macro, *source[1]));
    MacroLibrary library = Library();
    const auto into = ImportMacroFile(model(), dataFolder, library, macro, u"FPS");
    ASSERT_TRUE(into);
    EXPECT_FALSE(into->addedDirectory);
    // The library has six records, so the macro is appended at index 6. Combo is taken by record 1
    // and Combo_1, ignoring case, by record 2, which leaves Combo_2 as the next free name.
    EXPECT_EQ(into->macroIndex, 6u);
    EXPECT_EQ(library[6]->Name(), u"Combo_2");
    EXPECT_EQ(library[6]->Directory(), u"FPS");
    // The name field starts at byte 100, behind the 50 units of the directory, and the seven units
    // of Combo_2 take 14 bytes. Nothing else in the record may change.
    std::vector<std::uint8_t> renamed = Bytes(*source[1]);
    std::memcpy(renamed.data() + 100, u"Combo_2", 14);
    EXPECT_EQ(Bytes(*library[6]), renamed);
    EXPECT_EQ(ReadBytes(MacroData()), Concat(library));
}

TEST_P(Exchange, MacroImportWithoutDirectoryMakesOne) {
    // The record says FPS, which exists, and carries another name and the directory flag.
    auto stored = FullMacro(model(), u"FPS", u"Stored name", 2);
    stored->IsDirectory() = 1;
    const fs::path macro = File("Combo.macro");
    ASSERT_TRUE(ExportMacro(macro, *stored));
    MacroLibrary library = Library();
    const auto result = ImportMacroFile(model(), dataFolder, library, macro, std::nullopt);
    ASSERT_TRUE(result);
    // The new directory is named after the one stored in the record, with _1 because FPS is taken,
    // while the macro is named after the file and not "Stored name". The directory record comes
    // first at index 6, the macro at 7 with its directory flag cleared.
    EXPECT_EQ(result->directory, u"FPS_1");
    EXPECT_TRUE(result->addedDirectory);
    EXPECT_EQ(result->firstIndex, 6u);
    EXPECT_EQ(result->macroIndex, 7u);
    ASSERT_EQ(library.size(), 8u);
    EXPECT_TRUE(library[6]->IsDirectoryRecord());
    EXPECT_EQ(library[6]->Directory(), u"FPS_1");
    EXPECT_EQ(library[7]->Name(), u"Combo");
    EXPECT_TRUE(library[7]->IsMacroRecord());
    EXPECT_EQ(library[7]->LoopCount(), 3);
    EXPECT_TRUE(std::equal(library[7]->ActionBytes().begin(), library[7]->ActionBytes().end(),
                           stored->ActionBytes().begin()));
}

TEST_P(Exchange, LegacyRecordsConvertIntoTheModelsSteps) {
    const LegacyMacroRecord legacy = PatternedLegacy();
    const std::vector<std::uint8_t> in = LegacyBytes(legacy);
    const auto converted = ConvertLegacyMacroRecord(legacy, model());
    ASSERT_EQ(converted->Size(), model().macroRecordSize);
    const std::vector<std::uint8_t> out = Bytes(*converted);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 216, out.begin())) << "the head";
    const std::size_t step = model().actionSize;
    // Step k starts at 216 + k * step in the new record but at 216 + k * 16 in the old one. With
    // 20-byte steps, step 2 moves from 248 to 256 and its bytes 16 to 19 are zero. The older
    // record ends after 190 steps, so steps 190 to 229 must be zero; testing k first also keeps
    // the read inside the input.
    for (std::size_t k = 0; k < 230; ++k) {
        const std::size_t at = 216 + k * step;
        for (std::size_t b = 0; b < step; ++b) {
            const std::uint8_t want = k < 190 && b < 16 ? in[216 + k * 16 + b] : 0;
            ASSERT_EQ(out[at + b], want) << "step " << k << " byte " << b;
        }
    }

    // "old.macro" with no directory selected: a directory "old" with a macro "old".
    WriteBytes(File("old.macro"), in);
    // Both names come from the file here, whereas a record of the model's own size brings its
    // stored directory name along. The "Old" and "Legacy" in the record are not used.
    MacroLibrary library = Library();
    const auto macro = ImportMacroFile(model(), dataFolder, library, File("old.macro"), {});
    ASSERT_TRUE(macro);
    EXPECT_EQ(library[6]->Directory(), u"old");
    EXPECT_TRUE(library[6]->IsDirectoryRecord());
    EXPECT_EQ(library[7]->Directory(), u"old");
    EXPECT_EQ(library[7]->Name(), u"old");
    EXPECT_EQ(library[7]->ActionCount(), 190);

    // Two older records: the macro import takes the first, the directory import both, with a
    // directory record in front since the file has none.
    std::vector<std::uint8_t> two = in;
    two.insert(two.end(), in.begin(), in.end());
    WriteBytes(File("two.macro"), two);
    EXPECT_FALSE(ImportMacroFile(model(), dataFolder, library, File("two.macro"), u"FPS"));
    WriteBytes(File("two.mdats"), two);
    const auto directory =
        ImportMacroDirectoryFile(model(), dataFolder, library, File("two.mdats"));
    ASSERT_TRUE(directory);
    // Six records from Library, two from old.macro and three from two.mdats make eleven; the
    // refused two.macro added nothing.
    ASSERT_EQ(library.size(), 11u);
    EXPECT_TRUE(library[8]->IsDirectoryRecord());
    EXPECT_EQ(library[9]->Name(), u"Legacy");
    EXPECT_EQ(library[10]->Directory(), u"two");
}

TEST_P(Exchange, DirectoryImportKeepsOneDirectoryRecordAndRepairsRecords) {
    // A macro, a directory record, a damaged macro, a second directory record, a record of
    // neither kind.
    MacroLibrary file;
    file.push_back(FullMacro(model(), u"A", u"First", 1));
    file.push_back(Entry(model(), u"A", u"", 1));
    auto damaged = Entry(model(), u"A", u"", 0);
    // Fills all 50 units of the name, leaving no room for a terminator.
    damaged->Visit([](auto& r) { std::fill(std::begin(r.name), std::end(r.name), u'n'); });
    damaged->ActionCount() = 999;
    file.push_back(std::move(damaged));
    file.push_back(Entry(model(), u"B", u"", 1));
    file.push_back(Entry(model(), u"C", u"odd", 2));
    WriteBytes(File("Mixed.mdats"), Concat(file));

    MacroLibrary library;
    ASSERT_TRUE(ImportMacroDirectoryFile(model(), dataFolder, library, File("Mixed.mdats")));
    // Five records went in and four remain: the second directory record, B, is dropped. The first
    // one stays at index 1, behind the macro that preceded it in the file, and no further
    // directory record is added in front.
    ASSERT_EQ(library.size(), 4u);
    EXPECT_EQ(library[0]->Name(), u"First");
    EXPECT_TRUE(library[1]->IsDirectoryRecord());
    // The last of the 50 units has to become the terminator, which leaves 49 letters. The count of
    // 999 is likewise cut to the 230 steps a record can hold.
    EXPECT_EQ(library[2]->Name(), std::u16string(49, u'n'));
    EXPECT_EQ(library[2]->ActionCount(), 230);
    EXPECT_EQ(library[3]->Name(), u"odd");
    EXPECT_FALSE(library[3]->IsMacroRecord());
    for (const auto& entry : library) {
        EXPECT_EQ(entry->Directory(), u"Mixed");
    }
    EXPECT_EQ(MacroDirectoryNames(library), std::vector<std::u16string>{u"Mixed"});
}

TEST_P(Exchange, RefusedFilesChangeNothing) {
    const std::size_t own = model().macroRecordSize;
    // The two record sizes are 216 + 230 * 16 = 3896 and 216 + 230 * 20 = 4816, so this is the
    // size that the model under test must not accept.
    const std::size_t other = own == 3896 ? 4816 : 3896;
    struct Case {
        const char* name;
        std::size_t size; // SIZE_MAX: no file
        bool directoryImport;
    };
    // An older record takes 216 + 190 * 16 = 3256 bytes. The sizes miss a whole number of records
    // by a few bytes, or give a macro file two records where it may hold one.
    const Case cases[] = {
        {"empty.macro", 0, false},          {"short.macro", own - 1, false},
        {"long.macro", own + 1, false},     {"two.macro", 2 * own, false},
        {"other.macro", other, false},      {"legacy_tail.macro", 3256 + 1, false},
        {"missing.macro", SIZE_MAX, false}, {"empty.mdats", 0, true},
        {"tail.mdats", 2 * own + 1, true},  {"legacy_tail.mdats", 2 * 3256 + 100, true},
        {"other.mdats", other, true},       {"missing.mdats", SIZE_MAX, true},
    };
    MacroLibrary library = Library();
    // Saved first, so that there is a stored file which a refused import could alter.
    ASSERT_TRUE(SaveMacroData(model(), dataFolder, library));
    const std::vector<std::uint8_t> before = Concat(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size != SIZE_MAX) {
            WriteBytes(File(c.name), std::vector<std::uint8_t>(c.size, 0x41));
        }
        // The second macro import runs when the first one refuses, so a macro file must be turned
        // down both with a directory selected and with none.
        const bool accepted =
            c.directoryImport
                ? ImportMacroDirectoryFile(model(), dataFolder, library, File(c.name)).has_value()
                : ImportMacroFile(model(), dataFolder, library, File(c.name), u"FPS").has_value() ||
                      ImportMacroFile(model(), dataFolder, library, File(c.name), {}).has_value();
        EXPECT_FALSE(accepted);
        EXPECT_EQ(Concat(library), before);
        EXPECT_EQ(ReadBytes(MacroData()), before);
    }

    // Neither a folder nor a pipe is read; the pipe is never waited on.
    const fs::path pipe = File("pipe.macro");
    // Nothing opens this pipe for writing, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(File("folder.mdats"));
    EXPECT_FALSE(ImportMacroFile(model(), dataFolder, library, pipe, {}));
    EXPECT_FALSE(ImportMacroDirectoryFile(model(), dataFolder, library, pipe));
    EXPECT_FALSE(ImportMacroDirectoryFile(model(), dataFolder, library, File("folder.mdats")));
    EXPECT_EQ(Concat(library), before);
}

INSTANTIATE_TEST_SUITE_P(BothRecordSizes, Exchange, testing::Values(9, 11),
                         [](const auto& info) { return "Model" + std::to_string(info.param); });

TEST(ExchangeNames, BaseNamesAndLongNames) {
    EXPECT_EQ(ExchangeFileBaseName("/a/b.c/Combo.macro"), u"Combo");
    // Just the last extension is cut off, whatever its case, so the earlier dot stays in the name.
    EXPECT_EQ(ExchangeFileBaseName("/a/my.combo.MACRO"), u"my.combo");
    EXPECT_EQ(ExchangeFileBaseName("/a/noext"), u"noext");
    // The name is decoded as UTF-8: c3 bc gives U+00FC and e2 82 ac gives U+20AC.
    EXPECT_EQ(ExchangeFileBaseName("/a/Kombination-\xc3\xbc\xe2\x82\xac.macro"),
              u"Kombination-\u00fc\u20ac");
    // The byte ff cannot occur in UTF-8; the replacement character U+FFFD takes its place.
    EXPECT_EQ(ExchangeFileBaseName("/a/bad\xff.macro"), u"bad\ufffd");
}

class ExchangeLongNames : public StorageTest {};

TEST_F(ExchangeLongNames, NamesFitTheirFields) {
    const ModelDescriptor& model = Model(4);
    const std::string base(60, 'x');
    const fs::path file = dataFolder / (base + ".macro");
    MacroEntry record(model);
    ASSERT_TRUE(ExportMacro(file, record));
    MacroLibrary library;
    library.push_back(Entry(model, u"D", u"", 1));
    ASSERT_TRUE(ImportMacroFile(model, dataFolder, library, file, u"D"));
    ASSERT_TRUE(ImportMacroFile(model, dataFolder, library, file, u"D"));
    // The 60 letters are cut to the 49 units that fit before the terminator. On the second import
    // that name is taken, and the suffix needs two units, so the base shrinks to 47: 47 + 2 = 49.
    EXPECT_EQ(library[1]->Name(), std::u16string(49, u'x'));
    EXPECT_EQ(library[2]->Name(), std::u16string(47, u'x') + u"_1");
}

} // namespace
} // namespace velqor
