/*
 * Binds programs to the slots of a profile and checks what the slots show: name, path and icon
 * from a matching desktop entry, or the file name and a stock icon where there is none. The
 * fixture builds a data folder with a single entry and points XDG_DATA_HOME at it before the test
 * opens the window.
 */
#include "pages/PageFixture.h"
#include "platform/dui/PaintManager.h"

#include <QImage>
#include <QTemporaryDir>

namespace velqor::test {
namespace {

// A desktop with one application entry: its programs and icons in a folder of their own.
class ProgramSlotsTest : public PageTest {
protected:
    ProgramSlotsTest() {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", desktop.path().toUtf8());
        QDir(desktop.path()).mkpath(QStringLiteral("applications"));
        QDir(desktop.path()).mkpath(QStringLiteral("bin"));
        // One flat colour stays the same when the icon is scaled, so the test can compare the
        // centre pixel at whatever size the slot uses.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(0x20, 0x80, 0xE0));
        icon.save(desktop.filePath(QStringLiteral("game.png")));
        QFile entry(desktop.filePath(QStringLiteral("applications/game.desktop")));
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        // The command has quotes, an option and a field code around the path, so it matches the
        // chosen file only once it has been taken apart. %U is no place marker for arg() and is
        // left as it is.
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Star Game\n"
                                   "Exec=\"%1\" --windowed %U\nIcon=%2\n")
                        .arg(Program("game"), desktop.filePath(QStringLiteral("game.png")))
                        .toUtf8());
    }
    ~ProgramSlotsTest() override { qputenv("XDG_DATA_HOME", previousDataHome); }
    // Gives a path only. No file is created there, so a slot has to manage with the path alone.
    QString Program(const char* name) const {
        return desktop.filePath(QStringLiteral("bin/") + QLatin1String(name));
    }

    QTemporaryDir desktop;
    QByteArray previousDataHome;
};

TEST_F(ProgramSlotsTest, ABoundProgramShowsItsIconAndName) {
    OpenPage(9);
    RunSteps(EnterName(QStringLiteral("Games")));
    ClickInPanel(Name("btn_add_profile"));
    chosenFile = Program("game");
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_1")));
    EXPECT_EQ(lastRequest.filterName, QStringLiteral("Programs"));
    EXPECT_EQ(lastRequest.initialFolder, QStringLiteral("/usr/bin"));
    chosenFile = Program("unknown-tool");
    ASSERT_TRUE(ClickInPanel(Name("btn_add_profile_exe_2")));

    dui::CControlUI* entrySlot = Control("hor_profile_exe_1");
    EXPECT_EQ(entrySlot->GetToolTip(), QStringLiteral("Star Game\n") + Program("game"));
    const QImage* icon = dui::CPaintManagerUI::GetImage(entrySlot->GetBkImage());
    ASSERT_NE(icon, nullptr) << entrySlot->GetBkImage().toStdString();
    EXPECT_EQ(QColor(icon->pixel(icon->width() / 2, icon->height() / 2)), QColor(0x20, 0x80, 0xE0));

    dui::CControlUI* plainSlot = Control("hor_profile_exe_2");
    EXPECT_EQ(plainSlot->GetToolTip(), QStringLiteral("unknown-tool\n") + Program("unknown-tool"));
    EXPECT_EQ(plainSlot->GetBkImage(), QStringLiteral("icons/program.svg"));

    // The two pointers stand for places and not for programs: the first slot now shows
    // unknown-tool, and the second is left without a tooltip.
    ASSERT_TRUE(ClickInPanel(Name("btn_clear_profile_exe_1")));
    EXPECT_EQ(entrySlot->GetToolTip(), QStringLiteral("unknown-tool\n") + Program("unknown-tool"))
        << "the rest moves up";
    EXPECT_TRUE(plainSlot->GetToolTip().isEmpty());
}

} // namespace
} // namespace velqor::test
