// The program itself, in two processes: a second start shows the first and ends with 1.

#include "ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqor::test {
namespace {

constexpr int kWaitMs = kProgramWaitMs;

class Program : public testing::Test, protected ProgramEnvironment {
protected:
    // Both output channels are merged, so a wait for text sees either. The start is checked with
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<QProcess> Start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(VELQOR_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }
};

TEST_F(Program, SecondStartShowsTheFirstAndEndsWithOne) {
    auto first = Start({QStringLiteral("-auto")});
    // The second process starts only after this output, or the two could race to be first.
    ASSERT_TRUE(WaitForOutput(*first, "ilen = 5"));
    auto second = Start({});
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    // The message must come from the first process, which shows that the second start reached it.
    EXPECT_TRUE(WaitForOutput(*first, "show main window"));
    // The first process would go on running, so it is ended here and waited for.
    first->kill();
    first->waitForFinished(kWaitMs);
}

TEST_F(Program, StartWithoutItsSkinEndsWithAnError) {
    QTemporaryDir alone;
    const QString copy = alone.filePath(QStringLiteral("velqor-studio"));
    // Only the executable is copied, so its new folder holds no skin.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELQOR_PROGRAM), copy));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(copy, {});
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    // A crash must not pass for the expected error exit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
}

} // namespace
} // namespace velqor::test
