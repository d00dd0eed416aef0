/*
 * Checks that windows opened from a main window in the screen's corner stay inside the available
 * area. For a modal window, a check is queued first and the call that opens the window follows;
 * the check runs in the modal loop, saves a picture and clicks Cancel, which lets the blocked call
 * return. Popups and the tray menu do not block, so they are opened together and measured
 * directly.
 */
#include "ShellFixture.h"
#include "pages/ProfileNameDialog.h"
#include "platform/dui/Menu.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/popups/DpiPopups.h"
#include "ui/popups/MsgWnd.h"

#include <QGuiApplication>
#include <QScreen>

namespace velqor::test {
namespace {

// The main window in the bottom-right corner of a 1024 x 600 screen: whatever opens from it
// lies on the screen, and each modal window is left by a click on its own Cancel.
class SmallScreen : public ShellTest {
protected:
    SmallScreen() {
        Open();
        const QRect area = Area();
        // QRect's right and bottom are the last pixels inside, hence the + 1. With a free area of
        // 1024 x 600 the window's corner lands at (224, 28).
        window->SetWindowPos(area.right() + 1 - 800, area.bottom() + 1 - 572, 800, 572);
        QCoreApplication::processEvents();
    }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QRect Geometry(dui::CPaintManagerUI& manager) {
        return manager.GetHostWidget()->geometry();
    }
    // Checks the shown dialog that has cancel, then clicks it.
    static void ExpectOnScreenAndCancel(const QString& cancel) {
        // Call this before opening the dialog: the code that opens it does not return until the
        // dialog is closed. The text is captured by value because the check runs after this
        // function has returned.
        InModal([cancel] {
            QCoreApplication::processEvents();
            dui::CPaintManagerUI* dialog = DialogWith(cancel);
            ASSERT_NE(dialog, nullptr) << cancel.toStdString();
            EXPECT_TRUE(Area().contains(Geometry(*dialog))) << cancel.toStdString();
            EXPECT_TRUE(dui::driver::GrabToPng(
                *dui::CWindowWnd::FromHWND(dialog->GetPaintWindow()),
                QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/small_screen_%1.png").arg(cancel)));
            EXPECT_TRUE(dui::driver::Click(*dialog, cancel));
        });
    }
};

TEST_F(SmallScreen, TheScreenIsSmall) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 600));
}

TEST_F(SmallScreen, ModalWindowsOpenOnTheScreenAndCancelCloses) {
    // The colour dot near the window's bottom-right corner.
    ExpectOnScreenAndCancel(QStringLiteral("cancel_btn"));
    // The rectangle ends at 540 + 16 = 556 of the window's 572 pixels, which leaves little room
    // below it.
    EXPECT_FALSE(PickColourUnder(window->GetHWND(), QRect(760, 540, 16, 16), 0, 0xFF112233));
    ExpectOnScreenAndCancel(QStringLiteral("btn_cancel"));
    EXPECT_FALSE(ShowMsgWnd(window->GetHWND(), QStringLiteral("restore_text")));
    ExpectOnScreenAndCancel(QStringLiteral("btn_cancel"));
    EXPECT_TRUE(
        AskProfileName(Model(9), window->GetHWND(), QStringLiteral("profile_name_1_text"), nullptr)
            .isEmpty());
    ExpectOnScreenAndCancel(QStringLiteral("btn_back"));
    // The settings window is modal too, so this click returns after btn_back has closed it.
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_setting"));
    EXPECT_EQ(window->SettingsPanel(), nullptr);
}

TEST_F(SmallScreen, PopupsAndMenusOpenOnTheScreen) {
    auto* dpi = new CDPIMsg;
    OpenScreenPopup(*dpi, window->GetHWND());
    auto* lowPower = new CLowPowerMsg;
    OpenScreenPopup(*lowPower, window->GetHWND());
    dui::CMenuWnd menu;
    // The point is 4 pixels from the right edge and 2 from the bottom, so a menu laid out
    // rightwards and down from it would leave the screen.
    menu.Init(nullptr, QStringLiteral("traymenu.xml"), QPoint(1020, 598), &Manager());
    QCoreApplication::processEvents();
    // The list's type is spelled out because the three pointers have different types and none
    // could be deduced.
    for (dui::CWindowWnd* popup : std::initializer_list<dui::CWindowWnd*>{dpi, lowPower, &menu})
        EXPECT_TRUE(Area().contains(popup->GetWindowRect())) << popup->GetWindowRect().x();
    dpi->Close(0);
    lowPower->Close(0);
    menu.Close(0);
    // Lets events queued by the closing run while menu, a local object, still exists.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace velqor::test
