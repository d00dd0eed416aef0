#include "model/ProfileStorage.h"
#include "pages/PageFixture.h"

#include <QTemporaryDir>

namespace velqor::test {
namespace {

// The windows stay hidden: painting would start the toolkit's own image threads, whose races
// the thread checker reports.
class FirstStartTest : public PageTest {
protected:
    FirstStartTest() { connected = false; }

    QByteArray Stored(const QString& folder, int number) const {
        QFile file(QStringLiteral("%1/ms_%2/pro.data").arg(folder).arg(number));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // "pro.data" of a model's one default profile, as a first start writes it.
    QByteArray DefaultFile(int number) const {
        QTemporaryDir folder;
        ProfileList profiles;
        ProfileFileHeader header(Model(number));
        CreateDefaultProfile(Model(number), profiles, Text("add_profile_text").toStdU16String());
        EXPECT_TRUE(SaveProfileData(Model(number), folder.path().toStdString(), profiles, header));
        return Stored(folder.path(), number);
    }
};

// The default files are written off the UI thread; the exit waits for them.
TEST_F(FirstStartTest, EveryModelsDefaultProfileIsStoredByTheExit) {
    Open(false);
    window.reset();
    for (int n = 1; n <= kModelCount; ++n) {
        const QByteArray stored = Stored(data.path(), n);
        EXPECT_FALSE(stored.isEmpty()) << n;
        EXPECT_EQ(stored, DefaultFile(n)) << n;
    }
}

// A profile added at once is kept, whenever the default file is written.
TEST_F(FirstStartTest, ASaveRightAfterTheStartIsNotUndoneByTheDefault) {
    Open(false);
    window->Page(9).CopyProfile();
    window->Page(2).CopyProfile();
    CloseWindow();
    for (int n : {2, 9}) {
        const ModelDescriptor& m = Model(n);
        EXPECT_EQ(static_cast<std::size_t>(Stored(data.path(), n).size()),
                  m.fileHeaderSize + 2 * m.recordSize)
            << n;
    }
    Open(false);
    EXPECT_EQ(window->Page(9).ProfileCount(), 2);
    EXPECT_EQ(window->Page(2).ProfileCount(), 2);
}

} // namespace
} // namespace velqor::test
