#pragma once

// The program's keyboard layout read from a private X server for one test, and switched there
// as a user switches the desktop's layout.

#include "buttons/ProgramKeyboardLayout.h"
#include "platform/win/TestXServer.h"
#include "ui/keys/X11KeyboardLayout.h"

#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace velqor::test {

class DesktopLayout {
public:
    ~DesktopLayout() { SetProgramKeyboardLayout(nullptr); }

    static bool Installed() {
        return TestXServer::Installed() &&
               !QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty();
    }
    // Starts the server and makes its keymap the program's; false when either fails.
    bool Start() {
        if (!server_.Start())
            return false;
        layout_ = X11KeyboardLayout::Open(server_.Display().constData());
        if (layout_)
            SetProgramKeyboardLayout(layout_.get());
        return layout_ != nullptr;
    }
    QString Error() const { return layout_ ? QString() : server_.Error(); }
    // setxkbmap on the private display, such as "fr".
    bool Switch(const QString& layout) {
        return QProcess::execute(QStringLiteral("setxkbmap"),
                                 {QStringLiteral("-display"),
                                  QString::fromLatin1(server_.Display()), layout}) == 0;
    }

private:
    TestXServer server_;
    std::unique_ptr<X11KeyboardLayout> layout_;
};

} // namespace velqor::test
