/*
 * Drives modal windows by keyboard: Esc must give each one's cancel result, and Enter must confirm
 * the name dialog. A modal call blocks the test, so the key presses are handed to InModal first
 * and run while the window is open.
 */
#include "ShellFixture.h"
#include "pages/ProfileNameDialog.h"
#include "platform/dui/HostWidget.h"
#include "platform/dui/PaintManager.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/popups/MsgWnd.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace velqor::test {
namespace {

class KeyboardTest : public ShellTest {
protected:
    // Esc in the shown dialog that has the control, once it is shown.
    static void EscapeFrom(const QString& control) {
        // The name is captured by value, because the lambda runs after EscapeFrom has returned.
        InModal([control] {
            QCoreApplication::processEvents();
            dui::CPaintManagerUI* dialog = DialogWith(control);
            ASSERT_NE(dialog, nullptr) << control.toStdString();
            dui::driver::PressKey(*dialog, Qt::Key_Escape);
        });
    }
};

TEST_F(KeyboardTest, EscClosesEveryModalWindowAsItsCancelWould) {
    Open();
    EscapeFrom(QStringLiteral("btn_back"));
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_setting"));
    // The click returns once Esc has closed the panel, so its pointer must be null again.
    EXPECT_EQ(window->SettingsPanel(), nullptr);
    EXPECT_FALSE(Find("ver_disable_windows")->IsOwnVisible());

    EscapeFrom(QStringLiteral("cancel_btn"));
    // Esc clicks cancel_btn, the picker ends with 0 and no colour comes back.
    EXPECT_FALSE(PickColourUnder(window->GetHWND(), QRect(10, 10, 20, 20), 0, 0xFF112233));

    EscapeFrom(QStringLiteral("warning"));
    EXPECT_FALSE(ShowMsgWnd(window->GetHWND(), QStringLiteral("restore_text")));

    EscapeFrom(QStringLiteral("edit_name"));
    // A cancelled name dialog gives an empty string.
    EXPECT_EQ(
        AskProfileName(Model(9), window->GetHWND(), QStringLiteral("profile_name_1_text"), nullptr),
        QString());
}

TEST_F(KeyboardTest, NameDialogOpensOnItsEditAndEnterConfirms) {
    Open();
    InModal([] {
        QCoreApplication::processEvents();
        dui::CPaintManagerUI* dialog = DialogWith(QStringLiteral("edit_name"));
        ASSERT_NE(dialog, nullptr);
        // Focus must already be on the edit, without a click.
        EXPECT_EQ(dialog->GetFocus(), dialog->FindControl(QStringLiteral("edit_name")));
        auto* host = dynamic_cast<dui::DuiHostWidget*>(dialog->GetHostWidget());
        ASSERT_TRUE(host && host->LineEdit() && host->LineEdit()->isVisible());
        for (const QChar ch : QStringLiteral("Arena")) {
            // The letters go one by one to the hosted line edit as key events; the text carries
            // the character and the key code stays 0.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(host->LineEdit(), &press);
        }
        // Return ends the dialog, which lets AskProfileName below return the typed name.
        dui::driver::PressKey(*dialog, Qt::Key_Return);
    });
    EXPECT_EQ(
        AskProfileName(Model(9), window->GetHWND(), QStringLiteral("profile_name_1_text"), nullptr),
        QStringLiteral("Arena"));
}

} // namespace
} // namespace velqor::test
