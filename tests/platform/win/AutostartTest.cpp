#include "platform/win/Autostart.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqor::win::test {
namespace {

class Autostart : public testing::Test {
protected:
    Autostart() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path())); }
    ~Autostart() override { qunsetenv("XDG_CONFIG_HOME"); }

    QString Entry() const {
        QFile file(AutostartEntryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir config;
};

TEST_F(Autostart, EntryRoundTripsAwkwardPaths) {
    const QString paths[] = {
        QStringLiteral("/usr/bin/velqor-studio"),
        QStringLiteral("/opt/VELQOR STUDIO/velqor-studio"),
        QStringLiteral("/home/a \"quoted\" b/it's $HOME/x\\y`z %u 100%/velqor studio"),
    };
    EXPECT_EQ(AutostartEntryPath(), config.filePath("autostart/velqor-studio.desktop"));
    for (const QString& path : paths) {
        ASSERT_TRUE(EnableAutostartFor(path)) << path.toStdString();
        EXPECT_TRUE(Entry().startsWith("[Desktop Entry]\nType=Application\nName=VELQOR STUDIO\n"));
        EXPECT_TRUE(IsAutostartEnabledFor(path)) << Entry().toStdString();
        EXPECT_FALSE(IsAutostartEnabledFor(path + u'x'));
        EXPECT_FALSE(IsAutostartEnabledFor(path.toUpper()));
    }
    EXPECT_TRUE(DisableAutostart());
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    EXPECT_FALSE(IsAutostartEnabledFor(paths[0]));
    EXPECT_TRUE(DisableAutostart()) << "nothing left to remove";
}

TEST_F(Autostart, ExecValueIsQuotedAndEscaped) {
    EXPECT_EQ(DesktopExecValue({"/usr/bin/velqor-studio", "-auto"}),
              "/usr/bin/velqor-studio -auto");
    EXPECT_EQ(DesktopExecValue({R"(/opt/My "Apps"/a$b\c)", "-auto"}),
              R"("/opt/My \\"Apps\\"/a\\$b\\\\c" -auto)");
    EXPECT_EQ(DesktopExecValue({"/opt/50%", "-auto"}), "/opt/50%% -auto");
}

TEST_F(Autostart, ForeignOrBrokenEntriesDoNotCount) {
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
