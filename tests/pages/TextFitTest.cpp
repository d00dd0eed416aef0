/*
 * Brings the hub's windows into view one after another in a single language and reports texts that
 * are cut or too faint. LoadLanguageTexts has to run first, because the set it fills decides
 * whether a cut text fails outright or may pass with a tooltip. ExpectLegible does the judging for
 * the paint manager it is given, while the tab and popup helpers put one page or popup at a time
 * in front of it. Findings do not stop the test, so one run can report many.
 */
#include "pages/PageFixture.h"
#include "pages/ProfileNameDialog.h"
#include "platform/dui/Container.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiColorWnd.h"
#include "ui/popups/DpiPopups.h"
#include "ui/popups/MsgWnd.h"
#include "ui/text/Languages.h"

#include <QCursor>
#include <QSet>
#include <QXmlStreamReader>

namespace velqor::test {
namespace {

// The warning and question texts the hub shows in its confirmation box.
const char* const kMessageKeys[] = {
    "buzz_20_text",
    "picture_refused_text",
    "one_click_text",
    "default_profile_text",
    "save_macro_text",
    "first_profile_text",
    "delete_profile_text",
    "restore_text",
    "warn_name_1_text",
    "warn_name_2_text",
    "profile_import_refused_text",
    "mouse_settings_missing_text",
    "website_failed_text",
};

// Every window, popup and sub-page of models 2, 9 and 11 in one language: any text the hub
// shows cut is a failure when it is a language text, and needs its whole text as the tooltip
// otherwise (names and paths the user chose); every enabled text stands out from what is
// behind it by a contrast ratio of 4.5 or more.
class TextFitTest : public PageTest, public testing::WithParamInterface<int> {
protected:
    // Judges what the manager shows at this moment, so the caller has to bring the page or popup
    // into view first. The text in where goes in front of each finding to tell which window it
    // came from.
    void ExpectLegible(dui::CPaintManagerUI& manager, const QString& where) {
        for (const dui::driver::LowContrastText& low :
             dui::driver::LowContrastTexts(manager, 4.5)) {
            ADD_FAILURE() << where.toStdString() << ": " << low.name.toStdString() << " \""
                          << low.text.toStdString() << "\" " << std::hex << low.textColor << " on "
                          << low.bkColor << std::dec << ": " << low.ratio;
        }
        for (const dui::driver::ClippedText& cut : dui::driver::ClippedTexts(manager)) {
            // A text counts as the program's own if its control took it from a text key, or if it
            // equals an entry of the language file, which also catches texts set by code. A long
            // profile name that is cut passes when the tooltip has it whole; a cut label fails
            // even with a tooltip.
            const bool languageText = cut.fromTextKey || languageTexts.contains(cut.text);
            EXPECT_TRUE(!languageText && cut.tooltipHasText)
                << where.toStdString() << ": " << cut.name.toStdString() << " \""
                << cut.text.toStdString() << "\" needs " << cut.textWidth << " px, has "
                << cut.boxWidth;
        }
    }
    template <class Popup>
    void ExpectPopupLegible(Popup& popup, const QString& where) {
        // Callers pass popups that are local variables, so a popup must not delete itself when it
        // closes.
        popup.deleteOnClose = 0;
        popup.Create(window->GetHWND(), QString(), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 800,
                     800);
        ExpectLegible(*popup.GetPaintManager(), where);
        popup.Close(0);
        QCoreApplication::processEvents();
    }
    // Each page of every tab layout under root, one at a time, nested tabs included.
    void ExpectEveryTabLegible(dui::CControlUI* root, const QString& where) {
        // The layouts are collected first and switched afterwards, so the tree does not change
        // while it is being walked.
        QList<dui::CTabLayoutUI*> tabs;
        root->VisitTree([&](dui::CControlUI* control) {
            if (auto* tab = static_cast<dui::CTabLayoutUI*>(control->GetInterface("TabLayout")))
                tabs.append(tab);
        });
        for (dui::CTabLayoutUI* tab : tabs) {
            const int kept = tab->GetCurSel();
            for (int i = 0; i < tab->GetCount(); ++i) {
                tab->SelectItem(i);
                // Lets the page change take effect before the texts are measured.
                QCoreApplication::processEvents();
                ExpectLegible(Manager(),
                              where + QStringLiteral(" / ") + tab->GetItemAt(i)->GetName());
            }
            // The layout gets its page back, so the next one in the list is checked with the page
            // around it as it was.
            tab->SelectItem(kept);
        }
    }
    void LoadLanguageTexts() {
        languageTexts.clear();
        QFile file(QStringLiteral(VELQOR_BUILT_RES_DIR "/") + LanguageFile(GetParam()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // readNextStartElement also returns false at an end tag, so stopping there would miss what
        // follows the first closed element. The loop goes on until the document ends or an error
        // occurs, and because it is entered after end tags too, the body checks for a start
        // element.
        while (xml.readNextStartElement() || !xml.atEnd()) {
            if (xml.isStartElement() && xml.name() == u"Text")
                languageTexts.insert(xml.readElementText());
        }
    }
    QSet<QString> languageTexts;
};

TEST_P(TextFitTest, EveryTextFitsItsBoxAndStandsOut) {
    LoadLanguageTexts();
    for (int n : {2, 9, 11}) {
        OpenPage(n);
        window->SwitchLanguage(GetParam());
        QCoreApplication::processEvents();
        const QString page = QStringLiteral("model %1").arg(n);
        Page().ShowBatteryLevel(76);
        ExpectEveryTabLegible(Control("tab"), page);
        ClickInPanel(Name("btn_profile"));
        ExpectLegible(Manager(), page + QStringLiteral(" profiles"));

        ProfileNameDialog dialog(Model(n));
        dialog.titleKey = QStringLiteral("profile_name_1_text");
        ExpectPopupLegible(dialog, page + QStringLiteral(" name dialog"));
        dui::CMenuWnd menu;
        menu.Init(nullptr, QStringLiteral("MS/MS_%1/profilemenu.xml").arg(n), QCursor::pos(),
                  &Manager());
        // The menu is fitted to its items first, since the texts are judged against the boxes they
        // end up with.
        menu.ResizeMenu();
        ExpectLegible(*menu.GetPaintManager(), page + QStringLiteral(" profile menu"));
        menu.Close(0);
        // The window is closed and the mouse unplugged so that the next model starts alone.
        CloseWindow();
        UnplugMouse(n);
    }

    // A new window without a model's page, for everything that does not depend on the model. The
    // language is chosen again because the window is new.
    Open();
    window->SwitchLanguage(GetParam());
    ExpectEveryTabLegible(Find(QStringLiteral("device_tab_switch")), QStringLiteral("main window"));
    // Posting the message puts the footer into its applying state although no mouse is plugged in.
    Post(WM_APPLY_BEGIN, 10, 0);
    ExpectLegible(Manager(), QStringLiteral("footer while applying"));
    // Queued before the click on btn_setting, which does not return until btn_back has closed the
    // panel.
    InModal([&] {
        QCoreApplication::processEvents();
        ASSERT_NE(window->SettingsPanel(), nullptr);
        ExpectLegible(*window->SettingsPanel()->GetPaintManager(),
                      QStringLiteral("settings panel"));
        dui::driver::Click(*window->SettingsPanel()->GetPaintManager(), QStringLiteral("btn_back"));
    });
    Click(QStringLiteral("btn_setting"));
    dui::CMenuWnd tray;
    tray.Init(nullptr, QStringLiteral("traymenu.xml"), QCursor::pos(), &Manager());
    tray.ResizeMenu();
    ExpectLegible(*tray.GetPaintManager(), QStringLiteral("tray menu"));
    tray.Close(0);
    // A message is checked only if its key is in kMessageKeys, so a new warning or question has to
    // be added there.
    for (const char* key : kMessageKeys) {
        CMsgWnd box(QStringLiteral("warning_title_text"), QLatin1String(key));
        ExpectPopupLegible(box, QLatin1String(key));
    }
    CDpiColorWnd picker;
    ExpectPopupLegible(picker, QStringLiteral("colour picker"));
    CDPIMsg dpi;
    // Sample values are set before the popup is created, so that it is measured with text in it.
    dpi.dpiText = QStringLiteral("26000");
    dpi.deviceName = QStringLiteral("KX-J");
    ExpectPopupLegible(dpi, QStringLiteral("DPI popup"));
    CDPIXYMsg dpiXY;
    dpiXY.dpiXText = dpiXY.dpiYText = QStringLiteral("26000");
    dpiXY.deviceName = QStringLiteral("KX-J");
    ExpectPopupLegible(dpiXY, QStringLiteral("X/Y DPI popup"));
    CLowPowerMsg lowPower;
    lowPower.deviceName = QStringLiteral("KX-J");
    ExpectPopupLegible(lowPower, QStringLiteral("low-battery popup"));
}

// Range leaves out its upper end, so the languages 1 to 10 are run.
INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, testing::Range(1, 11));

} // namespace
} // namespace velqor::test
