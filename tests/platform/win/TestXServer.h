#pragma once

// A private X server (Xvfb) for one test. Without a window manager there, the test sets the
// active window itself; a helper program owns windows of another process.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace velqor::test {

class TestXServer {
public:
    TestXServer() = default;
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    static bool Installed();
    // Starts the server and connects to it; on failure Error() says why.
    bool Start();
    const QString& Error() const { return error_; }
    // The display's name, such as ":3".
    const QByteArray& Display() const { return display_; }

    // The helper program's executable, as /proc names it.
    static QString WindowProgram();
    // Writes an executable script whose interpreter line names the helper program: the kernel
    // runs the helper with the script's path as its argument. False when it cannot be written.
    static bool WriteWindowScript(const QString& path);
    // Starts the helper program (or a file that runs it) on the display: its window, or
    // XCB_NONE.
    xcb_window_t StartWindowProgram(const QString& program = WindowProgram());
    // Ends the helper programs; their windows are gone when it returns.
    void EndWindowPrograms();
    // A window of this process, naming pid as its owner (0: no _NET_WM_PID).
    xcb_window_t CreateWindow(std::uint32_t pid);
    // Sets _NET_ACTIVE_WINDOW on the root, as a window manager would.
    void Activate(xcb_window_t window);

private:
    void Sync();

    QProcess server_;
    std::vector<std::unique_ptr<QProcess>> programs_;
    QByteArray display_;
    QString error_;
    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    int screen_ = 0;
};

} // namespace velqor::test
