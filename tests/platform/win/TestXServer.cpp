/*
 * Starts a private Xvfb process, connects to it with xcb and puts windows on its display, from
 * this process or from helper programs. Start has to succeed first: it sets the display name,
 * connection and EWMH atoms that the window methods rely on. The server and the helpers both
 * answer with a number on standard output, which ReadLine waits for. Teardown goes from the
 * helpers to the connection and then the server.
 */
#include "platform/win/TestXServer.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace velqor::test {

namespace {

constexpr int kWaitMs = 10000; // a limit for a hung server or helper only

// Children die with the test, even when it is killed.
void StartDyingWithParent(QProcess& process) {
    // The parent's pid is taken before the fork. The death signal covers only a parent that dies
    // after prctl, so the child then compares getppid with that pid and leaves if the parent was
    // already gone.
    process.setChildProcessModifier([parent = getpid()] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(1);
    });
}

// The limit applies to each wait, not to the whole line. On a timeout or an early exit the result
// is whatever came, possibly nothing, so callers check that it parses as a number.
QByteArray ReadLine(QProcess& process) {
    while (!process.canReadLine() && process.waitForReadyRead(kWaitMs)) {
    }
    return process.readLine().trimmed();
}

void End(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished(kWaitMs);
    }
}

} // namespace

TestXServer::~TestXServer() {
    EndWindowPrograms();
    if (ewmhReady_)
        xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_)
        xcb_disconnect(connection_);
    End(server_);
}

bool TestXServer::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool TestXServer::Start() {
    StartDyingWithParent(server_);
    // The server picks a free display and writes its number to standard output.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("320x240x24")});
    const QByteArray number = ReadLine(server_);
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber) {
        error_ = QStringLiteral("Xvfb gave no display: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }
    display_ = ':' + number;
    connection_ = xcb_connect(display_.constData(), &screen_);
    // xcb_connect returns an object even when it fails, so the error is asked for here and the
    // destructor still has to disconnect it.
    if (xcb_connection_has_error(connection_) != 0) {
        error_ = QStringLiteral("cannot connect to ") + QString::fromLatin1(display_);
        return false;
    }
    ewmhReady_ =
        xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr) != 0;
    if (!ewmhReady_)
        error_ = QStringLiteral("no EWMH atoms");
    return ewmhReady_;
}

QString TestXServer::WindowProgram() {
    return QFileInfo(QStringLiteral(VELQOR_FOREGROUND_WINDOW_HELPER)).canonicalFilePath();
}

bool TestXServer::WriteWindowScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!" + QFile::encodeName(WindowProgram()) + "\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
}

xcb_window_t TestXServer::StartWindowProgram(const QString& program) {
    // Held by pointer because a QProcess cannot be moved when the vector grows.
    auto& process = programs_.emplace_back(std::make_unique<QProcess>());
    StartDyingWithParent(*process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    process->setProcessEnvironment(environment);
    process->start(program, {});
    bool isNumber = false;
    const auto window = static_cast<xcb_window_t>(ReadLine(*process).toUInt(&isNumber));
    return isNumber ? window : XCB_NONE;
}

void TestXServer::EndWindowPrograms() {
    for (const auto& program : programs_) {
        // Each helper first sees the end of its standard input and has time to leave by itself;
        // End is for one that stays.
        program->closeWriteChannel();
        if (!program->waitForFinished(kWaitMs))
            End(*program);
    }
    programs_.clear();
}

xcb_window_t TestXServer::CreateWindow(std::uint32_t pid) {
    xcb_screen_t* screen = ewmh_.screens[screen_];
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 32, 32, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    if (pid != 0)
        xcb_ewmh_set_wm_pid(&ewmh_, window, pid);
    xcb_map_window(connection_, window);
    Sync();
    return window;
}

void TestXServer::Activate(xcb_window_t window) {
    xcb_ewmh_set_active_window(&ewmh_, screen_, window);
    Sync();
}

// A round trip: once answered, the server has carried out every request before it, for all
// of its clients to see.
void TestXServer::Sync() {
    // The reply is allocated by xcb and freed here unread; it is null if the connection failed,
    // which free accepts.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace velqor::test
