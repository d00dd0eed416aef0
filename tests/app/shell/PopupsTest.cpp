/*
 * Opens the shell's dialogs and popups, operates them as a user would and checks their results, or
 * saves them as PNG images. Modal windows block in ShowModal() or in the click that opens them, so
 * their steps are queued with InModal() first. Windows shown without a modal loop need
 * processEvents() before they are grabbed and are closed by hand. The battery test relies on
 * stepped time and on an emulated receiver.
 */
#include "ShellFixture.h"
#include "emulator/EmulatedReceiver.h"
#include "platform/dui/ColorPalette.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/popups/DpiPopups.h"
#include "ui/popups/MsgWnd.h"

#include <QApplication>
#include <QImage>

namespace velqor::test {
namespace {

QString Shot(const QString& name) {
    return QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png");
}

TEST_F(ShellTest, ConfirmationBoxAnswersOkOrCancel) {
    Open();
    for (const char* button : {"btn_ok", "btn_cancel"}) {
        // Both arguments are keys of the language file, not texts, which is why the label is
        // compared with the looked-up text. Each answer gets a new box, since a click ends the box
        // it is made on.
        CMsgWnd box(QStringLiteral("warning_title_text"), QStringLiteral("restore_text"));
        box.Create(window->GetHWND(), QString(), dui::WS_POPUP | dui::WS_VISIBLE,
                   dui::WS_EX_TOOLWINDOW, 0, 0, 800, 800);
        InModal([&box, button] {
            QCoreApplication::processEvents();
            auto& pm = *box.GetPaintManager();
            EXPECT_EQ(pm.FindControl("warning")->GetText(),
                      dui::CResourceManager::GetInstance().GetText("restore_text"));
            dui::driver::Click(pm, QString::fromLatin1(button));
        });
        // ShowModal() returns 1 for OK and 0 for cancel, and does so only after the queued click
        // has closed the box.
        EXPECT_EQ(box.ShowModal(), QLatin1String(button) == u"btn_ok" ? 1u : 0u);
    }
}

TEST_F(ShellTest, ColourPickerTakesPresetsPaletteAndTypedValues) {
    Open();
    CDpiColorWnd picker;
    // Colours are ARGB with full alpha: 0x10 gives the 16 in the red field and 0x30 the 48 in the
    // blue one. Both this and the position are set before Create(), so that the window opens with
    // them.
    picker.colour = 0xFF102030;
    picker.position = QPoint(40, 60);
    picker.Create(window->GetHWND(), QString(), dui::WS_POPUP | dui::WS_VISIBLE,
                  dui::WS_EX_TOOLWINDOW, 0, 0, 800, 800);
    auto& pm = *picker.GetPaintManager();
    auto text = [&](const char* name) { return pm.FindControl(name)->GetText(); };
    InModal([&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(picker.GetWindowRect(), QRect(40, 60, 250, 200));
        EXPECT_EQ(text("r_edit"), "16");
        EXPECT_EQ(text("b_edit"), "48");
        ASSERT_TRUE(dui::driver::Click(pm, "mouse_dpi_color_7"));
        // The preset 0xFF5400 splits into 255, 84 and 0, and the three fields must follow the
        // click.
        EXPECT_EQ(picker.colour, 0xFFFF5400u);
        EXPECT_EQ(text("r_edit"), "255");
        EXPECT_EQ(text("g_edit"), "84");
        EXPECT_EQ(text("b_edit"), "0");
        // Typed values are held to 0 to 255 in the field itself: 300 becomes 255 and -5 becomes 0.
        pm.FindControl("r_edit")->SetText(QStringLiteral("300"));
        EXPECT_EQ(text("r_edit"), "255");
        pm.FindControl("g_edit")->SetText(QStringLiteral("-5"));
        EXPECT_EQ(text("g_edit"), "0");
        // An emptied field stays empty instead of turning into 0 under the user's hands. Blue was
        // 0 already, so the colour is now pure red, 0xFFFF0000, and the palette has to agree.
        pm.FindControl("b_edit")->SetText(QString());
        EXPECT_EQ(text("b_edit"), "");
        EXPECT_EQ(picker.colour, 0xFFFF0000u);
        auto* palette = dynamic_cast<dui::CColorPaletteUI*>(pm.FindControl("ColorPallet"));
        EXPECT_EQ(palette->GetSelectColor(), 0xFFFF0000u);
        dui::driver::GrabToPng(picker, Shot("colour_picker"));
        dui::driver::Click(pm, "confirm_btn");
    });
    EXPECT_EQ(picker.ShowModal(), 1u);
    // The conversion drops alpha and swaps red and blue: 0x112233 becomes 0x332211.
    EXPECT_EQ(ArgbToColorRef(0xFF112233), 0x332211u);
}

// The device name the shown low-battery warning gives; empty while none is shown.
QString LowBatteryWarning() {
    // The test holds no pointer to the warning, so it is looked up among the application's windows
    // by object name. A hidden one counts as not shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* host = dynamic_cast<dui::DuiHostWidget*>(widget);
        if (host && host->isVisible() && host->objectName() == u"LowPower")
            return host->Manager()->FindControl(QStringLiteral("device_label"))->GetText();
    }
    return {};
}

// A mouse behind a 2.4 GHz receiver reports 15 %: with the setting on, the warning opens,
// closes and opens again, two seconds apart; the setting switched off closes it.
TEST_F(ShellTest, ALowBatteryReportOpensTheWarningAndBlinksIt) {
    emulator::EmulatedReceiver receiver(hid, LINK_RECEIVER, Model(9), "2-1");
    receiver.Plug();
    Open();
    Post(WM_LOWPOWER_CHANGED, 1);
    // The charge in per cent sits in the second byte of the report, so 15 is sent as 15 << 8, or
    // 3840.
    const auto reportLowBattery = [&] { receiver.SendEvent(Model(9).batteryEventType, 15 << 8); };
    reportLowBattery();
    // The warning opens at a tick whose phase the test does not know, so it steps by 50 ms and
    // stops at most one step after the opening. That keeps the two-second steps below just behind
    // the ticks that follow.
    for (int waited = 0; LowBatteryWarning().isEmpty() && waited < 2100; waited += 50)
        Advance(50);
    ASSERT_TRUE(window->Page(9).AnyLinkUp()) << "the report brought the receiver's link up";
    EXPECT_EQ(LowBatteryWarning(), "KX-J");

    Advance(2000);
    EXPECT_EQ(LowBatteryWarning(), QString()) << "off for two seconds";
    reportLowBattery(); // keeps the link up
    Advance(2000);
    EXPECT_EQ(LowBatteryWarning(), "KX-J") << "and on again";

    // Switching the setting off does not have to close the warning at once, so the check waits for
    // a full tick. The report before it keeps the link up meanwhile.
    Post(WM_LOWPOWER_CHANGED, 0);
    reportLowBattery();
    Advance(2000);
    EXPECT_EQ(LowBatteryWarning(), QString()) << "the setting off closes it at the next tick";
    receiver.Unplug();
    QCoreApplication::processEvents();
}

// Every window and popup of the shell, as a user sees it, for review.
TEST_F(ShellTest, Screenshots) {
    // Plugged in before Open(), so that all three are in the list in the first picture.
    for (int n : {2, 9, 11})
        PlugMouse(n);
    Open();
    QCoreApplication::processEvents();
    dui::driver::Layout(Manager());
    dui::driver::Hover(Manager(), "btn_device_9");
    ASSERT_TRUE(dui::driver::GrabToPng(*window, Shot("main_devices")));
    // The image is read back from disk, which checks both that the file was written and that the
    // window has its expected size.
    const QImage shot(Shot("main_devices"));
    EXPECT_EQ(shot.size(), QSize(800, 572));

    Post(WM_APPLY_BEGIN, 12, 0);
    // 7 of 12 never reaches the end, so the progress display is still up in the pictures that
    // follow.
    Post(WM_APPLY_PROGRESS, 7);
    dui::driver::Click(Manager(), "btn_device_11");
    dui::driver::GrabToPng(*window, Shot("main_page"));
    for (int n : {2, 9, 11})
        UnplugMouse(n);
    dui::driver::GrabToPng(*window, Shot("main_no_device"));

    Post(WM_FEEDBACK_CHANGED, 1);
    // Model 9 at 32 steps of 50, or 1600 DPI. Feedback has to be switched on first, because the
    // popup is off by default and DpiPopup() would be null.
    Post(WM_SHOW_DPI_OSD, 8, 32);
    QCoreApplication::processEvents();
    dui::driver::GrabToPng(*window->DpiPopup(), Shot("dpi_popup"));
    Post(WM_SHOW_DPI_OSD, 10, (40 << 16) | 16);
    QCoreApplication::processEvents();
    dui::driver::GrabToPng(*window->DpiXYPopup(), Shot("dpi_xy_popup"));

    auto* warning = new CLowPowerMsg;
    warning->deviceName = QStringLiteral("KX-B");
    OpenScreenPopup(*warning, window->GetHWND());
    QCoreApplication::processEvents();
    dui::driver::GrabToPng(*warning, Shot("low_power_popup"));
    warning->Close(0);

    dui::CMenuWnd menu;
    menu.Init(nullptr, QStringLiteral("traymenu.xml"), QPoint(100, 100), &Manager());
    menu.ResizeMenu();
    QCoreApplication::processEvents();
    dui::driver::GrabToPng(menu, Shot("tray_menu"));

    CMsgWnd box(QStringLiteral("warning_title_text"), QStringLiteral("delete_profile_text"));
    // Shown without ShowModal(), so the test goes on while the box is visible. No button ends it,
    // hence the DestroyWindow() after the picture.
    box.Create(window->GetHWND(), QString(), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW,
               0, 0, 800, 800);
    QCoreApplication::processEvents();
    dui::driver::GrabToPng(box, Shot("msg_box"));
    box.DestroyWindow();

    InModal([&] {
        QCoreApplication::processEvents();
        CAboutWnd* panel = window->SettingsPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPaintManager()->FindControl("version")->GetText(),
                  CAboutWnd::VersionText());
        dui::driver::GrabToPng(*panel, Shot("settings_panel"));
        dui::driver::GrabToPng(*window, Shot("main_under_panel"));
        dui::driver::Click(*panel->GetPaintManager(), "btn_back");
    });
    dui::driver::Click(Manager(), "btn_setting");

    // The longest texts: every language's panel and footer.
    for (int id = 1; id <= 10; ++id) {
        // The language changes before the panel opens, so the panel is built and laid out with the
        // new texts.
        window->SwitchLanguage(id);
        InModal([&, id] {
            QCoreApplication::processEvents();
            dui::driver::GrabToPng(*window->SettingsPanel(),
                                   Shot(QStringLiteral("settings_panel_%1").arg(id)));
            dui::driver::Click(*window->SettingsPanel()->GetPaintManager(), "btn_back");
        });
        dui::driver::Click(Manager(), "btn_setting");
        dui::driver::GrabToPng(*window, Shot(QStringLiteral("main_%1").arg(id)));

        CMsgWnd saveFailed(QStringLiteral("warning_title_text"),
                           QStringLiteral("save_failed_text"));
        saveFailed.Create(window->GetHWND(), QString(), dui::WS_POPUP | dui::WS_VISIBLE,
                          dui::WS_EX_TOOLWINDOW, 0, 0, 800, 800);
        QCoreApplication::processEvents();
        dui::driver::GrabToPng(saveFailed, Shot(QStringLiteral("msg_box_save_failed_%1").arg(id)));
        // Closed before the next turn, so that each language's box is pictured alone and none is
        // left over the main window.
        saveFailed.DestroyWindow();
    }
}

} // namespace
} // namespace velqor::test
