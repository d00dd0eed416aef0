/*
 * Checks that the autostart entry is written, recognised and removed correctly, and that the
 * desktop really starts the program it names. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, so the user's own autostart folder is not touched. Tests create small shell scripts at
 * awkward paths, enable autostart for them, and compare the answer of IsAutostartEnabledFor with a
 * real launch through gio.
 */
#include "platform/win/Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velqor::win::test {
namespace {

class Autostart : public testing::Test {
protected:
    Autostart() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path())); }
    ~Autostart() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Gives an empty string when the entry cannot be opened, so a missing file shows up as a
    // failed comparison.
    QString Entry() const {
        QFile file(AutostartEntryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir config;
};

// A program at path (under the test's folder) that writes its arguments to "<path>.ran", whole:
// the file appears only once written.
QByteArray MakeProgram(const QTemporaryDir& dir, const QByteArray& path) {
    // The path stays in bytes throughout, because some tests use names that are not valid UTF-8
    // and would not survive a QString.
    const QByteArray full = QFile::encodeName(dir.path()) + '/' + path;
    const std::filesystem::path file(full.toStdString());
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable. Its echo joins all arguments with spaces, so an extra argument
    // would change the recorded line.
    std::ofstream(file) << "#!/bin/sh\necho \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.ran\"\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return full;
}

// What the desktop's own parser makes of the entry: GLib loads and launches it.
bool DesktopLaunches(const QString& entry, const QByteArray& program) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    EXPECT_FALSE(gio.isEmpty()) << "gio (libglib2.0-bin) is needed";
    QProcess launch;
    launch.start(gio, {QStringLiteral("launch"), entry});
    if (!launch.waitForFinished(10000) || launch.exitCode() != 0) {
        return false;
    }
    const std::filesystem::path ran((program + ".ran").toStdString());
    // The program may still be running when gio returns, so its result is polled for up to 200
    // times 50 ms, or 10 seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(ran); ++i) {
        QThread::msleep(50);
    }
    std::string text;
    // If the file never appeared, the text stays empty and the launch counts as failed.
    std::getline(std::ifstream(ran), text);
    return text == "-auto";
}

TEST_F(Autostart, TheDesktopStartsTheEntryWithItsArgument) {
    // Covers spaces, quotes, shell characters, control characters and multi-byte UTF-8. The last
    // literal is split because the c of "code" is a hex digit and would otherwise be read as part
    // of the escape before it.
    const QByteArray paths[] = {
        "velqor-studio",
        "VELQOR STUDIO/velqor-studio",
        R"(a "quoted" b/it's $HOME/x\y`z/velqor studio)",
        "tab\there/new\nline/velqor",
        "\xc3\xbc"
        "n\xc3\xaf"
        "code/\xe9\x80\x9f/velqor",
    };
    EXPECT_EQ(AutostartEntryPath(), config.filePath("autostart/velqor-studio.desktop"));
    for (const QByteArray& path : paths) {
        const QByteArray program = MakeProgram(config, path);
        ASSERT_TRUE(EnableAutostartFor(program)) << program.toStdString();
        EXPECT_TRUE(Entry().startsWith("[Desktop Entry]\nType=Application\nName=VELQOR STUDIO\n"));
        EXPECT_TRUE(IsAutostartEnabledFor(program)) << Entry().toStdString();
        // The program must match exactly: neither a longer path nor one that differs only in case
        // counts as enabled.
        EXPECT_FALSE(IsAutostartEnabledFor(program + 'x'));
        EXPECT_FALSE(IsAutostartEnabledFor(program.toUpper()));
        EXPECT_TRUE(DesktopLaunches(AutostartEntryPath(), program)) << Entry().toStdString();
    }
    EXPECT_TRUE(DisableAutostart());
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    EXPECT_FALSE(IsAutostartEnabledFor(MakeProgram(config, paths[0])));
    EXPECT_TRUE(DisableAutostart()) << "nothing left to remove";
}

TEST_F(Autostart, APathNoEntryCanStartIsRefusedAndNeverCountsAsOn) {
    // Two paths hold a percent sign, which starts a field code in an Exec value. The other two are
    // not valid UTF-8: 0xff and 0xfe never occur in it, and 0xc3 needs a continuation byte, not a
    // slash.
    const QByteArray paths[] = {"100%/velqor", "%u/velqor", "bad\xff\xfe/velqor",
                                "half\xc3/velqor"};
    for (const QByteArray& path : paths) {
        const QByteArray program = MakeProgram(config, path);
        EXPECT_FALSE(EnableAutostartFor(program)) << program.toStdString();
        EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
        // Even an entry made for it elsewhere, which the desktop refuses or mangles.
        QDir().mkpath(config.filePath("autostart"));
        // Written by hand because EnableAutostartFor refuses the path. For the invalid names,
        // fromUtf8 puts replacement characters in place of the bad bytes, so the entry names a
        // different file.
        QFile file(AutostartEntryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[Desktop Entry]\nType=Application\nName=VELQOR STUDIO\nExec=" +
            DesktopExecValue({QString::fromUtf8(program), QStringLiteral("-auto")}).toUtf8() +
            "\n");
        file.close();
        EXPECT_FALSE(IsAutostartEnabledFor(program)) << program.toStdString();
        EXPECT_FALSE(DesktopLaunches(AutostartEntryPath(), program)) << "as the check says";
        // Clears the entry so that the next round's check for its absence starts from nothing.
        ASSERT_TRUE(DisableAutostart());
    }
}

TEST_F(Autostart, ExecValueIsQuotedAndEscaped) {
    EXPECT_EQ(DesktopExecValue({"/usr/bin/velqor-studio", "-auto"}),
              "/usr/bin/velqor-studio -auto");
    // Escaping happens twice, once for the quoted argument and once for the file's string value. A
    // quote becomes \" and then \\", and a single backslash becomes two and then four.
    EXPECT_EQ(DesktopExecValue({R"(/opt/My "Apps"/a$b\c)", "-auto"}),
              R"("/opt/My \\"Apps\\"/a\\$b\\\\c" -auto)");
    EXPECT_EQ(DesktopExecValue({"/opt/50%", "-auto"}), "/opt/50%% -auto");
}

TEST_F(Autostart, ForeignOrBrokenEntriesDoNotCount) {
    // In order: an argument too many, the argument missing, a quote left open, and the right Exec
    // line in the wrong group.
    const char* entries[] = {
        "[Desktop Entry]\nExec=/usr/bin/velqor-studio -auto other\n",
        "[Desktop Entry]\nExec=/usr/bin/velqor-studio\n",
        "[Desktop Entry]\nExec=\"/usr/bin/velqor-studio -auto\n",
        "[Other]\nExec=/usr/bin/velqor-studio -auto\n",
    };
    for (const char* entry : entries) {
        ASSERT_TRUE(EnableAutostartFor("/usr/bin/velqor-studio")); // makes the folder
        QFile file(AutostartEntryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(entry);
        file.close();
        EXPECT_FALSE(IsAutostartEnabledFor("/usr/bin/velqor-studio")) << entry;
    }
}

} // namespace
} // namespace velqor::win::test
