// The hub against an emulated mouse, ended by a signal in the middle of its work: it ends as
// "exit" ends it, with 0, and leaves every file whole and no temporary file behind.

#include "ProgramFixture.h"
#include "model/Log.h"
#include "model/ModelTable.h"
#include "model/ProfileStorage.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace velqor::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 30000;         // a limit for a hung program only
constexpr std::size_t kProfiles = 300; // a save of about 40 MB takes a while

// The lookup gives a pointer, so number 9 has to be in the model table. The hub is started with
// the same number.
const ModelDescriptor& Model9() {
    return *ModelByNumber(9);
}

// Where the signal strikes. DuringApply waits for a line in the hub's output, while DuringSave
// watches the data folder for a temporary file.
enum class Moment { DuringApply, DuringSave };

struct SignalCase {
    const char* name;
    int signal;
    Moment moment;
};

const SignalCase kCases[] = {
    {"TermDuringSave", SIGTERM, Moment::DuringSave},
    {"TermDuringApply", SIGTERM, Moment::DuringApply},
    {"IntDuringSave", SIGINT, Moment::DuringSave},
    {"HupDuringApply", SIGHUP, Moment::DuringApply},
};

class Signalled : public testing::TestWithParam<SignalCase>, protected ProgramEnvironment {
protected:
    // Keeps this process's own log messages out of the test output. The destructor takes the sink
    // away again, so it does not outlive the test.
    Signalled() {
        SetLogSink([](LogLevel, std::string_view) {});
    }
    ~Signalled() override { SetLogSink(nullptr); }

    fs::path DataFolder() const { return fs::path(data.path().toStdString()); }

    // Must run before the hub starts, so that the hub finds the large profile file in its data
    // folder.
    void StoreProfiles() {
        ProfileList profiles;
        for (std::size_t i = 0; i < kProfiles; ++i) {
            CreateDefaultProfile(Model9(), profiles, u"Profile");
        }
        ASSERT_TRUE(SaveProfileData(Model9(), DataFolder(), profiles, ProfileFileHeader(Model9())));
    }

    // True once a save of the model's profiles is under way.
    bool SaveUnderWay() const {
        const QDir folder(QString::fromStdString(ModelDataFolder(DataFolder(), Model9())));
        // Each question mark stands for one character, so "pro.data.a1B2c3" matches and the
        // finished "pro.data" does not.
        return !folder.entryList({QStringLiteral("pro.data.??????")}, QDir::Files).isEmpty();
    }
};

TEST_P(Signalled, EndsWithZeroAndLeavesWholeFiles) {
    StoreProfiles();
    QProcess hub;
    hub.setProcessEnvironment(environment);
    // With both channels merged, a line is found whether the hub writes it to standard output or
    // to standard error.
    hub.setProcessChannelMode(QProcess::MergedChannels);
    hub.start(QStringLiteral(VELQOR_EMULATED_PROGRAM), {"--emulate", "9", "-auto"});
    ASSERT_TRUE(hub.waitForStarted(kWaitMs));

    if (GetParam().moment == Moment::DuringApply) {
        ASSERT_TRUE(WaitForOutput(hub, "took a feature report")) << "the first packet";
    } else {
        bool underWay = false;
        // Here kWaitMs counts turns: 30000 sleeps of 500 microseconds make a limit of at least 15
        // seconds. The short sleep keeps the chance of missing the temporary file small.
        for (int i = 0; i < kWaitMs && !underWay; ++i) {
            QThread::usleep(500);
            underWay = SaveUnderWay();
        }
        ASSERT_TRUE(underWay);
    }
    ::kill(static_cast<pid_t>(hub.processId()), GetParam().signal);
    ASSERT_TRUE(hub.waitForFinished(kWaitMs));
    // A process that dies of the signal itself would be reported as CrashExit, so this shows that
    // the hub handled it.
    EXPECT_EQ(hub.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hub.exitCode(), 0);

    ProfileList profiles;
    ProfileFileHeader header(Model9());
    EXPECT_EQ(LoadProfileData(Model9(), DataFolder(), profiles, header, u"Profile").outcome,
              ProfileLoadOutcome::Loaded);
    // The count is checked apart from the outcome, since a file could load and still hold fewer
    // profiles than were stored.
    EXPECT_EQ(profiles.size(), kProfiles);
    for (const auto& entry : fs::recursive_directory_iterator(DataFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "pro.data" || name == "CONFIG.ini" || entry.is_directory())
            << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Signalled, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velqor::test
