/*
 * Checks which folders are chosen for the executable, the data and the pictures. The data folder
 * is the one in VELQOR_DATA_DIR if that is set, else Data beside the executable if it can be used,
 * else a folder under XDG_DATA_HOME. The fixture clears the first variable and points the last
 * into a temporary folder, so the choice rests on what a test sets or puts on disk.
 */
#include "platform/win/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velqor::win::test {
namespace {

// Points the data folder's environment into a temporary folder.
class Folders : public testing::Test {
protected:
    Folders() {
        qunsetenv("VELQOR_DATA_DIR");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path("xdg")));
    }
    // The variables belong to the whole process, so they are removed before a later test can pick
    // up a path into a deleted folder.
    ~Folders() override {
        qunsetenv("VELQOR_DATA_DIR");
        qunsetenv("XDG_DATA_HOME");
    }
    QString Path(const QString& name) const { return root.filePath(name); }
    QString Fallback() const { return Path("xdg/velqor-studio/Data/"); }

    QTemporaryDir root;
};

TEST_F(Folders, ExeDirectoryIsThisProgramsFolder) {
    EXPECT_EQ(GetExeDirectory(), QCoreApplication::applicationDirPath() + u'/');
    EXPECT_EQ(GetExePath(), QCoreApplication::applicationFilePath());
}

TEST_F(Folders, DataBesideAWritableExecutableFolder) {
    QDir().mkpath(Path("app"));
    EXPECT_EQ(DataDirectoryFor(Path("app/")), Path("app/Data/"));
    // Only app was made above, so DataDirectoryFor itself must have created Data.
    EXPECT_TRUE(QFileInfo(Path("app/Data")).isDir());
    EXPECT_EQ(DataDirectoryFor(Path("app/")), Path("app/Data/")) << "an existing one is kept";
}

TEST_F(Folders, DataFallsBackWhenBesideIsNotUsable) {
    // A file in the folder's place, and a folder no one may write to (even root).
    QDir().mkpath(Path("app"));
    QFile file(Path("app/Data"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(DataDirectoryFor(Path("app/")), Fallback());
    EXPECT_TRUE(QFileInfo(Fallback()).isDir());
    EXPECT_EQ(DataDirectoryFor(QStringLiteral("/proc/")), Fallback());
    // Root ignores mode bits and could create Data in the read-only folder, so this case is for
    // other users only.
    if (::geteuid() != 0) {
        QDir().mkpath(Path("ro"));
        QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(DataDirectoryFor(Path("ro/")), Fallback());
    }
}

TEST_F(Folders, OverrideWinsAndPicturesSitBesideTheData) {
    qputenv("VELQOR_DATA_DIR", QFile::encodeName(Path("custom/Data")));
    EXPECT_EQ(DataDirectoryFor(Path("app/")), Path("custom/Data/"));
    EXPECT_EQ(GetDataDirectory(), Path("custom/Data/"));
    EXPECT_TRUE(QFileInfo(Path("custom/Data")).isDir());
    // The last part of the data path is replaced, custom/Data giving custom/pic, and this path
    // comes back without a closing slash.
    EXPECT_EQ(GetPictureDirectory(), Path("custom/pic"));
    EXPECT_TRUE(QFileInfo(Path("custom/pic")).isDir());
}

} // namespace
} // namespace velqor::win::test
