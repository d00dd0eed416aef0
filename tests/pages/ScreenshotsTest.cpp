/*
 * Opens the hub's pages, panels and dialogs in one language per run and saves each as a PNG. The
 * pictures are not compared with anything, so a run fails only when a window, a control or a
 * picture cannot be had. Each model's page is opened, switched to the language and photographed;
 * the window of the last model stays open for the device list, the settings panel and the dialogs.
 */
#include "pages/PageFixture.h"
#include "pages/ProfileNameDialog.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/popups/MsgWnd.h"
#include "ui/text/Languages.h"

namespace velqor::test {
namespace {

// The hub as a user sees it, for review, in English, German, Russian and Japanese: the device
// list, each tab of models 2, 9 and 11 with the profile panel, the settings panel and the
// dialogs.
class ScreenshotTest : public PageTest, public testing::WithParamInterface<int> {
protected:
    // The part of the language file's path between the slash and the first dot starts the file
    // name, so dir/xx.xml gives xx_name.png and the languages do not overwrite each other.
    QString Shot(const QString& name) const {
        const QString language = LanguageFile(GetParam()).section(u'/', 1).section(u'.', 0, 0);
        return QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/") + language + u'_' + name +
               QStringLiteral(".png");
    }
    template <class Popup>
    void ShootPopup(Popup& popup, const QString& name) {
        popup.Create(window->GetHWND(), QString(), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 800,
                     800);
        EXPECT_TRUE(dui::driver::GrabToPng(popup, Shot(name)));
        popup.Close(0);
        // Handles the events left by the close while the popup object still exists.
        QCoreApplication::processEvents();
    }
};

TEST_P(ScreenshotTest, HubWindowsAndDialogs) {
    const char* const tabs[] = {"option_dpi",         "option_keys",  "option_light",
                                "option_performance", "option_macro", "option_oeld"};
    for (int n : {2, 9, 11}) {
        OpenPage(n);
        window->SwitchLanguage(GetParam());
        // A fixed level keeps the picture the same from run to run.
        Page().ShowBatteryLevel(76);
        for (const char* tab : tabs) {
            // A tab that cannot be clicked on this model is passed over without a failure.
            if (Click(Name(tab)))
                ASSERT_TRUE(dui::driver::GrabToPng(
                    *window, Shot(QStringLiteral("page_%1_%2").arg(n).arg(QLatin1String(tab)))));
        }
        RunSteps(EnterName(QStringLiteral("Shooter")));
        ClickInPanel(Name("btn_add_profile"));
        chosenFile = QStringLiteral("/usr/bin/env");
        ClickInPanel(Name("btn_add_profile_exe_1"));
        ASSERT_TRUE(
            dui::driver::GrabToPng(*window, Shot(QStringLiteral("page_%1_profiles").arg(n))));
        // Model 11 keeps its window and its mouse, because the pictures below need an open window.
        if (n != 11) {
            CloseWindow();
            UnplugMouse(n);
        }
    }
    ASSERT_TRUE(Click(Name("btn_back_device")));
    // Model 11 is still plugged in, so the list shows three devices.
    for (int n : {2, 9})
        PlugMouse(n);
    FinishRequests();
    ASSERT_TRUE(dui::driver::GrabToPng(*window, Shot(QStringLiteral("device_list"))));

    // Queued before the click that opens the panel. Escape closes the panel again, which lets that
    // click return.
    InModal([this] {
        QCoreApplication::processEvents();
        ASSERT_NE(window->SettingsPanel(), nullptr);
        EXPECT_TRUE(dui::driver::GrabToPng(*window->SettingsPanel(), Shot("settings_panel")));
        dui::driver::PressKey(*window->SettingsPanel()->GetPaintManager(), Qt::Key_Escape);
    });
    ASSERT_TRUE(Click(QStringLiteral("btn_setting")));

    CMsgWnd box(QStringLiteral("warning_title_text"), QStringLiteral("delete_profile_text"));
    ShootPopup(box, QStringLiteral("confirmation_box"));
    ProfileNameDialog dialog(Model(9));
    dialog.titleKey = QStringLiteral("profile_name_1_text");
    ShootPopup(dialog, QStringLiteral("name_dialog"));
    CDpiColorWnd picker;
    picker.colour = 0xFFE37004;
    ShootPopup(picker, QStringLiteral("colour_picker"));
}

// Each number goes to both LanguageFile and SwitchLanguage, so the file prefix and the language
// shown belong together.
INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, testing::Values(2, 5, 4, 10));

} // namespace
} // namespace velqor::test
