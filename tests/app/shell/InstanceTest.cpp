// The program itself, in two processes: a second start shows the first and ends with 1.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 20000; // a limit for a hung program only

class Program : public testing::Test {
protected:
    Program() {
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("VELQOR_DATA_DIR", data.path());
        environment.insert("XDG_CONFIG_HOME", data.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_LOGGING_RULES", "velqor.trace.debug=true");
    }
    std::unique_ptr<QProcess> Start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(VELQOR_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }
    // Reads the program's output until a line holds text; false when it ends first.
    static bool WaitFor(QProcess& process, const QByteArray& text) {
        for (;;) {
            while (process.canReadLine()) {
                if (process.readLine().contains(text))
                    return true;
            }
            if (!process.waitForReadyRead(kWaitMs))
                return false;
        }
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(Program, SecondStartShowsTheFirstAndEndsWithOne) {
    auto first = Start({QStringLiteral("-auto")});
    ASSERT_TRUE(WaitFor(*first, "ilen = 5"));
    auto second = Start({});
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(WaitFor(*first, "show main window"));
    first->kill();
    first->waitForFinished(kWaitMs);
}

TEST_F(Program, StartWithoutItsSkinEndsWithAnError) {
    QTemporaryDir alone;
    const QString copy = alone.filePath(QStringLiteral("velqor-studio"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELQOR_PROGRAM), copy));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(copy, {});
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
}

} // namespace
