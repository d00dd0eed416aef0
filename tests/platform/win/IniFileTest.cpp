/*
 * Checks reading and writing of INI files, both through the profile calls, which take a path each
 * time, and through an IniFile object, which reads the file once and then works from what it
 * holds. Reads fall back to the caller's default. A write puts a new file in the old one's place,
 * and an old file that cannot be read or is not UTF-8 is first kept under a .bad name. The fixture
 * gives each test its own temporary folder, with CONFIG.ini as the usual file.
 */
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqor::win::test {
namespace {

// In this namespace the fixture's name hides velqor::win::IniFile, so the class under test has to
// be written with its full name.
class IniFile : public testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("CONFIG.ini")) const {
        return dir.filePath(name);
    }
    // A failed ASSERT_TRUE leaves only this function; the calling test is marked as failed but
    // goes on.
    void Put(const QByteArray& content) const {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A file that cannot be opened reads as empty, so the caller's comparison with the expected
    // text fails.
    QByteArray Content() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

struct ReadCase {
    const char* content;
    const char* section;
    const char* key;
    int expected;
};

TEST_F(IniFile, ReadsIntegersAsThePrivateProfileCallsDo) {
    // The default is -1 in every case, which tells it from a value read as 0: abc gives 0, while
    // an empty value, a missing key or a missing section gives -1. Digits count up to the first
    // other character, so 12abc is 12. Of two equal keys in a section the first wins, and a key
    // above the first header belongs to no section. Names match in any case, and 99999999999 is
    // held at INT_MAX.
    const ReadCase cases[] = {
        {"[SETTING]\nlanId=4\n", "SETTING", "lanId", 4},
        {"[setting]\nLANID=4\n", "SETTING", "lanId", 4},
        {"[SETTING]\nlanId=12abc\n", "SETTING", "lanId", 12},
        {"[SETTING]\nlanId=abc\n", "SETTING", "lanId", 0},
        {"[SETTING]\nlanId=\n", "SETTING", "lanId", -1},
        {"[SETTING]\nStartup=1\n", "SETTING", "lanId", -1},
        {"[OTHER]\nlanId=3\n", "SETTING", "lanId", -1},
        {"lanId=3\n[SETTING]\n", "SETTING", "lanId", -1},
        {"[A]\nlanId=1\n[SETTING]\nlanId=2\nlanId=5\n", "SETTING", "lanId", 2},
        {"[SETTING]\r\nlanId=7\r\nStartup=1\r\n", "SETTING", "Startup", 1},
        {"\xEF\xBB\xBF[SETTING]\r\nlanId=7\r\n", "SETTING", "lanId", 7},
        {" [ SETTING ] \n  lanId = -5 \n", "SETTING", "lanId", -5},
        {"[SETTING]\nlanId=99999999999\n", "SETTING", "lanId", INT_MAX},
    };
    for (const ReadCase& c : cases) {
        Put(c.content);
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, -1, Path()), c.expected) << c.content;
    }
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path("missing.ini")), -1);
}

TEST_F(IniFile, ReadsStringsWithoutBlanksAndQuotes) {
    // Blanks outside the quotes go, and so do the quotes, while the blank inside them stays, which
    // gives x y.
    Put("[S]\na = \"x y\" \nb= plain \n");
    EXPECT_EQ(GetPrivateProfileString("s", "A", "-", Path()), "x y");
    EXPECT_EQ(GetPrivateProfileString("s", "b", "-", Path()), "plain");
    EXPECT_EQ(GetPrivateProfileString("s", "c", "-", Path()), "-");
}

TEST_F(IniFile, WriteCreatesAMissingFile) {
    ASSERT_FALSE(QFile::exists(Path()));
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "4", Path()));
    EXPECT_EQ(Content(), "[SETTING]\nlanId=4\n");
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), 4);
}

TEST_F(IniFile, WriteChangesOneKeyAndKeepsTheRestAndItsLineEnds) {
    Put("[SETTING]\r\nlanId=1\r\nStartup=0\r\n\r\n[X]\r\na=b\r\n");
    EXPECT_TRUE(WritePrivateProfileString("setting", "STARTUP", "1", Path()));
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "Feedback", "0", Path()));
    EXPECT_TRUE(WritePrivateProfileString("NEW", "k", "v", Path()));
    // STARTUP found Startup, whose spelling in the file is kept. The new key Feedback goes behind
    // the last key of its section, before the blank line. The new section goes to the end, with
    // the CRLF line ends the file already had.
    EXPECT_EQ(Content(), "[SETTING]\r\nlanId=1\r\nStartup=1\r\nFeedback=0\r\n\r\n[X]\r\na=b\r\n"
                         "[NEW]\r\nk=v\r\n");
}

TEST_F(IniFile, WriteReplacesTheFileInsteadOfRewritingIt) {
    Put("[SETTING]\nlanId=1\n");
    const QString link = Path("link.ini");
    // A hard link is a second name for the same file. Writing in place would show 2 under both
    // names; with a new file under the old name, the link still reads 1.
    ASSERT_EQ(::link(QFile::encodeName(Path()).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "2", Path()));
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), 2);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, link), 1) << "old file untouched";
    // The two are CONFIG.ini and link.ini.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

TEST_F(IniFile, FailedWriteReportsAndChangesNothing) {
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", Path("no/such/folder.ini")));
    // A write does not create missing parent folders.
    EXPECT_FALSE(QFile::exists(Path("no")));
    Put("[S]\nk=1\n");
    // With its line break this value would add a section [T] to the file, so the write is refused
    // and the old text stays.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "1\n[T]", Path()));
    EXPECT_EQ(Content(), "[S]\nk=1\n");
}

TEST_F(IniFile, UnreadableFileIsKeptBeforeANewOneIsWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    Put("[SETTING]\nlanId=3\nStartup=1\n");
    // The owner may now write but not read. The old keys cannot be carried over, so the new file
    // lacks Startup, which survives only in the copy.
    QFile::setPermissions(Path(), QFile::WriteOwner);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), -1);
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "4", Path()));
    EXPECT_EQ(Content(), "[SETTING]\nlanId=4\n");
    // The old file could not be read, so it was moved here as it was and needs read permission
    // before it can be checked.
    QFile::setPermissions(Path("CONFIG.ini.bad"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "Startup", -1, Path("CONFIG.ini.bad")), 1);
}

TEST_F(IniFile, ASymlinkIsReplacedAndItsTargetLeftAsItWas) {
    Put("[SETTING]\nlanId=1\n");
    const QString target = Path("elsewhere.ini");
    ASSERT_TRUE(QFile::rename(Path(), target));
    ASSERT_TRUE(QFile::link(target, Path()));
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "2", Path()));
    // Asks about the name itself: the link must have given way to a plain file holding 2, while
    // the target still holds 1.
    EXPECT_FALSE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), 2);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, target), 1);
}

TEST_F(IniFile, EveryUnreadableFileKeepsItsOwnNumberedCopy) {
    for (int round = 0; round < 2; ++round) {
        // Not even root can read a folder as text, so this test needs no skip. The first round's
        // folder ends as .bad and the second's as .bad.1, so an earlier copy is not overwritten.
        ASSERT_EQ(::mkdir(QFile::encodeName(Path()).constData(), 0700), 0); // unreadable as text
        EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "4", Path()));
        EXPECT_EQ(Content(), "[SETTING]\nlanId=4\n");
        ASSERT_TRUE(QFile::remove(Path()));
    }
    EXPECT_TRUE(QFileInfo(Path("CONFIG.ini.bad")).isDir());
    EXPECT_TRUE(QFileInfo(Path("CONFIG.ini.bad.1")).isDir());
}

TEST_F(IniFile, TextThatIsNotUtf8IsCopiedAsideBeforeItIsRewritten) {
    // The byte E9 followed by a line break is not valid UTF-8, yet lanId can still be read from
    // the same file.
    const QByteArray original = "[SETTING]\nName=caf\xe9\nlanId=3\n";
    Put(original);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), 3);
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "Startup", "1", Path()));
    QFile bad(Path("CONFIG.ini.bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The copy must match byte for byte, since the rewritten file need not keep a byte that is not
    // valid text.
    EXPECT_EQ(bad.readAll(), original);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "Startup", -1, Path()), 1);
    EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), 3);
    EXPECT_TRUE(WritePrivateProfileString("SETTING", "Startup", "0", Path()));
    EXPECT_FALSE(QFile::exists(Path("CONFIG.ini.bad.1"))) << "valid text now";
}

TEST_F(IniFile, AFifoInItsPlaceIsNotWaitedOnAndIsMovedAside) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path()).constData(), 0600), 0);
    // Opening a FIFO to read normally blocks until a writer comes, so the calls run on another
    // thread with a limit of three seconds. After a timeout the test opens the writing end itself,
    // which frees a blocked reader so that done.get() can return.
    auto done = std::async(std::launch::async, [this] {
        EXPECT_EQ(GetPrivateProfileInt("SETTING", "lanId", -1, Path()), -1);
        EXPECT_TRUE(WritePrivateProfileString("SETTING", "lanId", "2", Path()));
    });
    if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << "waits on the FIFO";
        ::close(::open(QFile::encodeName(Path()).constData(), O_WRONLY));
    }
    done.get();
    EXPECT_EQ(Content(), "[SETTING]\nlanId=2\n");
    struct stat info {};
    // Asks only for the type of the entry, because opening the FIFO to look inside could block.
    ASSERT_EQ(::lstat(QFile::encodeName(Path("CONFIG.ini.bad")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(IniFile, TheFileIsReadOnceAndEachChangeWrittenWithItsMode) {
    // With the mask cleared, nothing but the 0600 given to IniFile can keep other users out of the
    // new file. The old mask is put back at the end, as it belongs to the whole process.
    const mode_t umask = ::umask(0);
    Put("[SETTING]\nlanId=3\n");
    ASSERT_TRUE(QFile::remove(Path()));
    velqor::win::IniFile config(Path(), 0600);
    EXPECT_EQ(config.GetInt("SETTING", "lanId", -1), -1);
    Put("[SETTING]\nlanId=3\n"); // not read again
    EXPECT_EQ(config.GetInt("SETTING", "lanId", -1), -1);
    EXPECT_TRUE(config.SetString("SETTING", "Feedback", "1"));
    // The lanId=3 put there meanwhile is gone: the write stores what the object holds, which was
    // empty, plus the new key.
    EXPECT_EQ(Content(), "[SETTING]\nFeedback=1\n");
    EXPECT_EQ(config.GetInt("SETTING", "Feedback", -1), 1);
    // Qt reports the current user's rights besides the owner's, and here they are the same person,
    // so both pairs are expected.
    EXPECT_EQ(QFileInfo(Path()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ::umask(umask);
}

} // namespace
} // namespace velqor::win::test
