#include "platform/win/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqor::win::test {
namespace {

constexpr int kWaitMs = 10000; // a limit for a hung helper only

// Runs helper programs with their own private runtime folder.
class SingleInstance : public testing::Test {
protected:
    SingleInstance() {
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
    }

    std::unique_ptr<QProcess> Start() {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(VELQOR_SINGLE_INSTANCE_HELPER, {});
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }
    static QByteArray ReadLine(QProcess& process) {
        while (!process.canReadLine() && process.waitForReadyRead(kWaitMs)) {
        }
        return process.readLine().trimmed();
    }
    static int ExitCode(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(kWaitMs));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(SingleInstance, SecondStartActivatesTheFirstAndEndsWithOne) {
    auto first = Start();
    ASSERT_EQ(ReadLine(*first), "first");
    auto second = Start();
    EXPECT_EQ(ExitCode(*second), 1);
    EXPECT_EQ(ReadLine(*first), "activated");
    EXPECT_EQ(ExitCode(*first), 0);
}

TEST_F(SingleInstance, CrashedInstanceDoesNotBlockTheNextStart) {
    auto crashed = Start();
    ASSERT_EQ(ReadLine(*crashed), "first");
    crashed->kill();
    crashed->waitForFinished(kWaitMs);
    EXPECT_TRUE(QFile::exists(runtime.filePath("velqor-studio.socket"))) << "left behind";

    auto next = Start();
    ASSERT_EQ(ReadLine(*next), "first");
    auto second = Start();
    EXPECT_EQ(ExitCode(*second), 1);
    EXPECT_EQ(ReadLine(*next), "activated");
    EXPECT_EQ(ExitCode(*next), 0);
}

TEST(RuntimeDirectory, RefusesASharedFolder) {
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::WriteOther |
                                             QFile::ExeOther);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
    const QString chosen = GetRuntimeDirectory();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_FALSE(chosen.startsWith(shared.path()));
    EXPECT_EQ(QFileInfo(chosen).permissions() & (QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
} // namespace velqor::win::test
