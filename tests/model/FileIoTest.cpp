// The record files against what can stand in their place: FIFOs, devices, folders, links;
// the modes saves create; the temporaries interrupted saves leave.

#include "model/FileIo.h"

#include "StorageFixture.h"
#include "model/MacroLibrary.h"
#include "model/ModelTable.h"
#include "model/ProfileExchange.h"
#include "model/ProfileStorage.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace velqor::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const ModelDescriptor& Model9() {
    return *ModelByNumber(9);
}

// Runs the load; when it waits on the FIFO, fails and lets it go by opening the FIFO's far end.
template <class Load>
void LoadWithoutWaiting(Load load, const fs::path& fifo) {
    // The load runs on a thread of its own, since opening a FIFO for reading blocks until a writer
    // opens it, and that would hang the whole test run.
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(3s) != std::future_status::ready) {
        ADD_FAILURE() << "the load waits on " << fifo;
        ::close(::open(fifo.c_str(), O_WRONLY));
    }
    // Waits until the load has finished, as it writes to the caller's local variables, and passes
    // on an exception it threw.
    done.get();
}

enum class Stand { Fifo, LinkToFifo, LinkToDevice, Folder };

struct NonRegularCase {
    const char* name;
    Stand stand;
    // The links expect a symlink here: the link itself is moved aside, not what it points to.
    fs::file_type keptType; // what ".bad" is afterwards
};

const NonRegularCase kNonRegularCases[] = {
    {"Fifo", Stand::Fifo, fs::file_type::fifo},
    {"LinkToFifo", Stand::LinkToFifo, fs::file_type::symlink},
    {"LinkToDevice", Stand::LinkToDevice, fs::file_type::symlink},
    {"Folder", Stand::Folder, fs::file_type::directory},
};

class NonRegularFile : public StorageTest, public testing::WithParamInterface<NonRegularCase> {
protected:
    // Puts the stand-in at path; the FIFO it may wait on.
    fs::path Place(const fs::path& path) {
        // No load or save has run yet, so the model's folder may not exist.
        fs::create_directories(path.parent_path());
        // Only the LinkToFifo case creates this FIFO. The device and folder cases return the path
        // merely to have something to name in a failure message.
        const fs::path fifo = dataFolder / "elsewhere.fifo";
        switch (GetParam().stand) {
        case Stand::Fifo:
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return path;
        case Stand::LinkToFifo:
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            fs::create_symlink(fifo, path);
            return fifo;
        case Stand::LinkToDevice:
            fs::create_symlink("/dev/null", path);
            return fifo;
        case Stand::Folder:
            fs::create_directory(path);
            return fifo;
        }
        return fifo;
    }

    void ExpectKeptAside(const fs::path& path) {
        // Uses symlink_status because status would follow a link and report the type of its
        // target.
        EXPECT_EQ(fs::symlink_status(path.string() + ".bad").type(), GetParam().keptType);
        EXPECT_GT(problems, 0);
    }
};

TEST_P(NonRegularFile, InPlaceOfProDataIsKeptAsideAndDefaultsUsed) {
    const fs::path file = ProfileDataPath(dataFolder, Model9());
    const fs::path fifo = Place(file);
    ProfileList profiles;
    ProfileFileHeader header(Model9());
    ProfileLoadReport report{};
    LoadWithoutWaiting(
        [&] { report = LoadProfileData(Model9(), dataFolder, profiles, header, u"Profile"); },
        fifo);
    EXPECT_EQ(report.outcome, ProfileLoadOutcome::Recovered);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(fs::file_size(file), 4 + 6 * Model9().recordSize);
    ExpectKeptAside(file);
}

TEST_P(NonRegularFile, InPlaceOfMacroDataIsKeptAsideAndTheLibraryStartsEmpty) {
    const fs::path file = MacroDataPath(dataFolder, Model9());
    const fs::path fifo = Place(file);
    MacroLibrary library;
    MacroLoadReport report{};
    LoadWithoutWaiting([&] { report = LoadMacroData(Model9(), dataFolder, library); }, fifo);
    EXPECT_EQ(report.outcome, MacroLoadOutcome::Recovered);
    EXPECT_TRUE(library.empty());
    ExpectKeptAside(file);
}

TEST_P(NonRegularFile, AsAnImportIsRefusedAsUnreadable) {
    const fs::path file = dataFolder / "chosen.pro";
    const fs::path fifo = Place(file);
    // Starts as None, so the check at the end proves that the refusal set the reason as well as
    // returning null.
    ProfileFileError error = ProfileFileError::None;
    LoadWithoutWaiting([&] { EXPECT_EQ(ReadProfileFile(file, Model9(), &error), nullptr); }, fifo);
    EXPECT_EQ(error, ProfileFileError::Unreadable);
}

INSTANTIATE_TEST_SUITE_P(Stands, NonRegularFile, testing::ValuesIn(kNonRegularCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, ALinkToARegularFileIsStillReadAndASaveReplacesTheLink) {
    ProfileList profiles;
    ProfileFileHeader header(Model9());
    // The first load finds no file and creates one with the defaults, which is then moved away and
    // replaced by a link to it.
    LoadProfileData(Model9(), dataFolder, profiles, header, u"Profile");
    const fs::path file = ProfileDataPath(dataFolder, Model9());
    const fs::path target = dataFolder / "kept-elsewhere.data";
    fs::rename(file, target);
    fs::create_symlink(target, file);
    const std::vector<std::uint8_t> before = ReadBytes(target);

    ProfileList loaded;
    EXPECT_EQ(LoadProfileData(Model9(), dataFolder, loaded, header, u"Profile").outcome,
              ProfileLoadOutcome::Loaded);
    // Changes the list before saving, so that a save written through the link would show in the
    // target's bytes.
    CreateDefaultProfile(Model9(), loaded, u"Profile");
    ASSERT_TRUE(SaveProfileData(Model9(), dataFolder, loaded, header));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(ReadBytes(target), before);
}

struct ModeCase {
    mode_t umask;
    mode_t requested;
    mode_t created;
};

class SavedFileMode : public StorageTest, public testing::WithParamInterface<ModeCase> {
protected:
    // The umask belongs to the whole process, so it is put back for the tests that follow, before
    // the base class cleans up.
    void TearDown() override {
        ::umask(saved);
        StorageTest::TearDown();
    }
    // umask() sets the new mask and returns the old one, so this initialiser does both when the
    // fixture is constructed, before the test body creates its file.
    mode_t saved = ::umask(GetParam().umask);
};

TEST_P(SavedFileMode, FollowsTheUmask) {
    const fs::path file = dataFolder / "out.data";
    ASSERT_TRUE(WriteFileAtomically(file, std::vector<std::uint8_t>{1, 2}, GetParam().requested));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. A request of 0666 under umask 022 leaves
    // 0644, and the last case shows that a request of 0600 is not widened when the umask is 0.
    EXPECT_EQ(info.st_mode & 07777, GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(Umasks, SavedFileMode,
                         testing::Values(ModeCase{022, 0666, 0644}, ModeCase{002, 0666, 0664},
                                         ModeCase{077, 0666, 0600}, ModeCase{0, 0666, 0666},
                                         ModeCase{0, 0600, 0600}));

// A temporary is the file's full name, a dot and exactly six letters or digits, and it is removed
// only once it is old enough. The kept names each miss one of these conditions: too new, three,
// five or seven characters, a dash among the six, or another file's name in front.
TEST_F(StorageTest, OnlyStaleTemporariesOfTheFileAreRemoved) {
    const fs::path folder = ModelDataFolder(dataFolder, Model9());
    const auto make = [&](const std::string& name, bool old) {
        const fs::path path = folder / name;
        WriteBytes(path, {7});
        if (old) {
            // Shifts the file's own timestamp back, which needs no conversion between clocks.
            fs::last_write_time(path, fs::last_write_time(path) - 1h);
        }
        return path;
    };
    const std::vector<fs::path> stale = {make("pro.data.a1B2c3", true),
                                         make("pro.data.ZZZZZZ", true)};
    const std::vector<fs::path> kept = {
        make("pro.data.n3wOne", false), // a save of this process
        make("pro.data.bad", true),      make("pro.data.a1B2c", true),
        make("pro.data.a1B2c34", true),  make("pro.data.a1-2c3", true),
        make("macro.data.a1B2c3", true), make("xpro.data.a1B2c3", true),
    };
    const fs::path linked = folder / "pro.data.L1nk00";
    // The suffix has the right form, but the name is a link whose target does not exist.
    fs::create_symlink(stale[0].string() + ".target", linked);

    EXPECT_EQ(RemoveStaleTemporaries(folder / "pro.data"), stale.size());
    for (const fs::path& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const fs::path& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    // exists() would follow the link and report false for the missing target, so the link itself
    // is asked for.
    EXPECT_TRUE(fs::is_symlink(linked));
}

TEST_F(StorageTest, LoadingRemovesTheTemporariesOfAnInterruptedSave) {
    const fs::path file = ProfileDataPath(dataFolder, Model9());
    const fs::path macros = MacroDataPath(dataFolder, Model9());
    for (const fs::path& path :
         {fs::path(file.string() + ".Qw3rty"), fs::path(macros.string() + ".Qw3rty")}) {
        WriteBytes(path, std::vector<std::uint8_t>(1000, 1));
        // One minute is already enough for a load to treat the temporary as left behind.
        fs::last_write_time(path, fs::last_write_time(path) - 1min);
    }
    ProfileList profiles;
    ProfileFileHeader header(Model9());
    LoadProfileData(Model9(), dataFolder, profiles, header, u"Profile");
    MacroLibrary library;
    // Both loads are needed, as each clears only the temporaries of its own file.
    LoadMacroData(Model9(), dataFolder, library);
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        // The profile load creates pro.data with the defaults, while loading an absent macro file
        // creates nothing, so a single name may remain in the folder.
        EXPECT_EQ(entry.path().filename(), "pro.data") << "left behind: " << entry.path();
    }
}

} // namespace
} // namespace velqor::test
