/*
 * Checks that only one instance runs at a time, by starting real helper processes and reading
 * their output and exit codes. The first helper prints first and waits; a second one activates it
 * over a socket in the runtime folder and ends with 1, after which the first prints activated and
 * ends with 0. The fixture gives its helpers a private XDG_RUNTIME_DIR, so they do not meet an
 * instance outside the test.
 */
#include "platform/win/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace velqor::win::test {
namespace {

constexpr int kWaitMs = 10000; // a limit for a hung helper only

// Runs helper programs with their own private runtime folder.
class SingleInstance : public testing::Test {
protected:
    // Leaves the folder to its owner alone, because a runtime folder open to others is refused, as
    // the last test checks.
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
        // Output can arrive in pieces, so this waits for a whole line. If the wait fails, what has
        // come so far is returned, perhaps nothing, and the caller's comparison fails.
        while (!process.canReadLine() && process.waitForReadyRead(kWaitMs)) {
        }
        return process.readLine().trimmed();
    }
    static int ExitCode(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(kWaitMs));
        // A crash gives -1, which the helper does not return itself, so it cannot pass for a
        // normal end.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(SingleInstance, SecondStartActivatesTheFirstAndEndsWithOne) {
    auto first = Start();
    // The helper prints this only after its claim has succeeded and its activation window is set.
    // A second helper started earlier could become the first one itself.
    ASSERT_EQ(ReadLine(*first), "first");
    auto second = Start();
    EXPECT_EQ(ExitCode(*second), 1);
    EXPECT_EQ(ReadLine(*first), "activated");
    EXPECT_EQ(ExitCode(*first), 0);
}

TEST_F(SingleInstance, CrashedInstanceDoesNotBlockTheNextStart) {
    auto crashed = Start();
    ASSERT_EQ(ReadLine(*crashed), "first");
    // A killed process cannot clean up, so its socket file stays. The next start must take the
    // place over in spite of that file.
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

// Connects to the running instance's socket and sends nothing.
int ConnectIdle(const QString& socketPath) {
    // Without blocking, connect fails at once when the socket's queue is full, instead of waiting
    // for the instance to accept.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // At most one byte less than the field is copied into the zeroed address, so the path ends
    // with a null byte even when it is cut.
    std::memcpy(address.sun_path, path.constData(),
                std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Linux shows one entry for each open descriptor in this folder, so the count rises with every
// connection the instance accepts.
int OpenDescriptors(qint64 pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                .size());
}

// True when the instance has closed its end.
bool ClosedByInstance(int fd) {
    char byte = 0;
    // A result of 0 means the other end has closed; an open connection with nothing to read gives
    // -1, and the flag keeps the call from waiting.
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(SingleInstance, IdleClientsAreFewAtOnceAndClosedAfterTwoSeconds) {
    constexpr int kIdleClients = 40;
    auto first = Start();
    ASSERT_EQ(ReadLine(*first), "first");
    // The base for the later checks, which allow the instance ten more descriptors than it had
    // before the clients came.
    const int before = OpenDescriptors(first->processId());
    std::vector<int> clients;
    for (int i = 0; i < kIdleClients; ++i) {
        const int fd = ConnectIdle(runtime.filePath("velqor-studio.socket"));
        if (fd >= 0) {
            clients.push_back(fd);
        }
    }
    ASSERT_GE(clients.size(), 10u) << "the socket's queue takes the rest";
    // Long enough for the instance to accept clients, but well under two seconds, so none may be
    // closed yet.
    QThread::msleep(500);
    EXPECT_LE(OpenDescriptors(first->processId()), before + 10) << "accepted all at once";
    EXPECT_EQ(std::count_if(clients.begin(), clients.end(), ClosedByInstance), 0);

    // About 2.5 s have now passed since the clients connected. Those that had to queue may have
    // been accepted later, so one closed client is enough.
    QThread::msleep(2000);
    EXPECT_GE(std::count_if(clients.begin(), clients.end(), ClosedByInstance), 1)
        << "idle for more than 2 s";
    EXPECT_LE(OpenDescriptors(first->processId()), before + 10);

    for (const int fd : clients) {
        ::close(fd);
    }
    // After the idle clients, a real second start must still get through to the first instance.
    auto second = Start();
    EXPECT_EQ(ExitCode(*second), 1);
    EXPECT_EQ(ReadLine(*first), "activated");
    EXPECT_EQ(ExitCode(*first), 0);
}

TEST(RuntimeDirectory, RefusesASharedFolder) {
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::WriteOther |
                                             QFile::ExeOther);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
    const QString chosen = GetRuntimeDirectory();
    // Removed right after the call, so that no later test in this process gets the path of a
    // deleted folder.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_FALSE(chosen.startsWith(shared.path()));
    // The mask leaves only the rights of others to read and write, and neither may be set on the
    // folder chosen instead.
    EXPECT_EQ(QFileInfo(chosen).permissions() & (QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
} // namespace velqor::win::test
