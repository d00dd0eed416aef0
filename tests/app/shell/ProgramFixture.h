#pragma once

// The program as a child process with its own runtime, data and configuration folders.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace velqor::test {

inline constexpr int kProgramWaitMs = 30000; // a limit for a hung program only

class ProgramEnvironment {
protected:
    ProgramEnvironment() {
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("VELQOR_DATA_DIR", data.path());
        environment.insert("XDG_CONFIG_HOME", data.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_LOGGING_RULES", "velqor.trace.debug=true");
    }

    // Reads the program's output until a line holds text; false when it ends first.
    static bool WaitForOutput(QProcess& process, const QByteArray& text) {
        for (;;) {
            while (process.canReadLine()) {
                if (process.readLine().contains(text))
                    return true;
            }
            if (!process.waitForReadyRead(kProgramWaitMs))
                return false;
        }
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace velqor::test
