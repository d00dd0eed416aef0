/*
 * Finds the process behind the active window and, for an interpreter, the script it runs. Callers
 * ask CurrentForegroundProgram, which prefers an override and otherwise uses a provider chosen
 * once, on first use, by Qt's platform name; that first use must therefore come after the
 * QGuiApplication is made. The X11 provider gets the window and its process id from the server and
 * reads the rest from /proc. A missing window, id or executable ends the query with no result.
 */
#include "platform/win/ForegroundProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdint>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace velqor::win {

namespace {

// Lets callers hold a provider on every desktop, so that they need no null check.
class NoForegroundProgram final : public ForegroundProgram {
public:
    std::optional<ForegroundProcess> Process() override { return std::nullopt; }
};

// The arguments of /proc/<pid>/cmdline, which ends each with a zero byte.
QStringList CommandLineOf(std::uint32_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Without this, split would add an empty argument after the last zero byte.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments << QFile::decodeName(argument);
    return arguments;
}

class X11ForegroundProgram final : public ForegroundProgram {
public:
    explicit X11ForegroundProgram(const char* display) {
        // xcb_connect returns an object even when it fails, so the error must be asked for, and
        // the destructor disconnects in either case. The call also stores the display's preferred
        // screen, the one whose active window is queried later.
        connection_ = xcb_connect(display, &screen_);
        if (xcb_connection_has_error(connection_) != 0)
            return;
        // Sends the atom requests and waits for the answers. On failure ready_ stays false, which
        // keeps the destructor from wiping data that was not set up.
        if (xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_),
                                        nullptr) != 0)
            ready_ = true;
    }
    ~X11ForegroundProgram() override {
        if (ready_)
            xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(connection_);
    }
    // A copy would disconnect the same connection a second time.
    X11ForegroundProgram(const X11ForegroundProgram&) = delete;
    X11ForegroundProgram& operator=(const X11ForegroundProgram&) = delete;

    bool Ready() const { return ready_; }

    // Call only when Ready() is true, since the requests use the atoms fetched in the constructor.
    std::optional<ForegroundProcess> Process() override {
        xcb_window_t window = XCB_NONE;
        if (xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, screen_),
                                             &window, nullptr) == 0 ||
            window == XCB_NONE)
            return std::nullopt;
        // The window's own client sets this property and may leave it out.
        std::uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, window), &pid, nullptr) ==
                0 ||
            pid == 0)
            return std::nullopt;
        // The link is unreadable when the process has ended or belongs to another user, for
        // example.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (exe.isEmpty())
            return std::nullopt;
        // An empty folder is no failure here, as a script named by an absolute path can still be
        // found.
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        return ForegroundProcess{exe, ScriptOfCommandLine(CommandLineOf(pid), cwd)};
    }

private:
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ready_ = false;
};

ForegroundProgram* g_override = nullptr;

} // namespace

// For "python3 -u tool.py" run in /home/u, it skips -u and gives /home/u/tool.py if that is a
// file. The first argument that does not start with "-" decides; when it names no file, later ones
// are not tried.
QString ScriptOfCommandLine(const QStringList& arguments, const QString& workingFolder) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-'))
            continue;
        // With no working folder, a relative name would be resolved against this program's own
        // current folder and could hit an unrelated file.
        if (argument.isEmpty() || (workingFolder.isEmpty() && QDir::isRelativePath(argument)))
            return {};
        const QString path = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
        return QFileInfo(path).isFile() ? path : QString();
    }
    return {};
}

// Gives null for a display that opens but does not answer the EWMH setup, as well as for one that
// cannot be opened.
std::unique_ptr<ForegroundProgram> OpenX11ForegroundProgram(const char* display) {
    auto x11 = std::make_unique<X11ForegroundProgram>(display);
    if (!x11->Ready())
        return nullptr;
    return x11;
}

ForegroundProgram& DesktopForegroundProgram() {
    static const std::unique_ptr<ForegroundProgram> provider =
        []() -> std::unique_ptr<ForegroundProgram> {
        if (QGuiApplication::platformName() == u"xcb") {
            if (auto x11 = OpenX11ForegroundProgram(nullptr))
                return x11;
        }
        return std::make_unique<NoForegroundProgram>();
    }();
    return *provider;
}

ForegroundProgram& CurrentForegroundProgram() {
    return g_override != nullptr ? *g_override : DesktopForegroundProgram();
}

// The provider is not owned and must stay alive until it is replaced. The pointer is a plain one,
// with no guard for use across threads.
void SetForegroundProgram(ForegroundProgram* provider) {
    g_override = provider;
}

} // namespace velqor::win
