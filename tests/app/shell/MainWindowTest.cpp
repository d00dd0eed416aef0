/*
 * Drives the shell's main window with posted messages, simulated clicks and stepped time, then
 * checks its controls, its popups and what it writes to the test's own folders. Whatever the
 * window reads at start, such as locale, CONFIG.ini, emulated mice or a HID backend, has to be in
 * place before Open(). A click that opens a modal window returns only once that window has closed,
 * so the work to do inside it is handed to InModal() before the click. Timing rules are tested in
 * pairs, one step just short of the limit and one that reaches it.
 */
#include "ShellFixture.h"
#include "app/shell/Website.h"
#include "emulator/EmulatedLinkMouse.h"
#include "link/DeviceLink.h"
#include "platform/dui/Button.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Slider.h"
#include "platform/win/Autostart.h"
#include "platform/win/Browser.h"
#include "platform/win/SingleInstance.h"
#include "ui/popups/AboutWnd.h"
#include "ui/popups/DpiPopups.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>

namespace velqor::test {
namespace {

// The text of a key in a language file of the built resources.
QString LanguageText(const QString& file, const QString& key) {
    QFile in(QStringLiteral(VELQOR_BUILT_RES_DIR "/") + file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    QXmlStreamReader xml(&in);
    // readNextStartElement() returns false at a closing tag too, not just at the end of the file,
    // so atEnd() decides when the search is over. A parse error also counts as the end. A key that
    // is not found gives a null string, which makes the comparison in the calling test fail.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"Text" && xml.attributes().value("key") == key)
            return xml.readElementText();
        if (!xml.isStartElement())
            xml.readNext();
    }
    return {};
}

TEST_F(ShellTest, FirstStartFollowsTheSystemLanguageAndWritesIt) {
    struct Case {
        const char* config;
        QLocale locale;
        int expectedId;
    };
    // With no file the system locale decides: Russian gives 4, and Brazilian Portuguese ends at 2.
    // The stored lanId=11 is passed over, so German gives 5, while the stored 6 is accepted and
    // wins over a Russian system.
    const Case cases[] = {
        {nullptr, QLocale(QLocale::Russian, QLocale::Russia), 4},
        {"[SETTING]\nlanId=11\n", QLocale(QLocale::German, QLocale::Germany), 5},
        {nullptr, QLocale(QLocale::Portuguese, QLocale::Brazil), 2},
        {"[SETTING]\nlanId=6\n", QLocale(QLocale::Russian, QLocale::Russia), 6},
    };
    for (const Case& c : cases) {
        // The window of the previous case wrote its own lanId, and a valid stored id beats the
        // locale. Without this removal the next case would test the previous answer.
        QFile::remove(data.filePath("CONFIG.ini"));
        if (c.config) {
            QFile file(data.filePath("CONFIG.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.config);
        }
        // Set before Open(), because the language is chosen while the window starts.
        QLocale::setDefault(c.locale);
        Open();
        EXPECT_EQ(window->LanguageId(), c.expectedId) << c.locale.name().toStdString();
        EXPECT_TRUE(ConfigText().contains(QStringLiteral("lanId=%1").arg(c.expectedId)));
        CloseWindow();
    }
    // The loop checks ids only. This last start shows that the texts of the chosen language are
    // really loaded, by comparing one with the language file itself.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QFile::remove(data.filePath("CONFIG.ini"));
    Open();
    EXPECT_EQ(dui::CResourceManager::GetInstance().GetText("no_device_text"),
              LanguageText("lan/RU.xml", "no_device_text"));
}

TEST_F(ShellTest, DpiPopupSitsAtTheWorkAreaCornerUpdatesInPlaceAndCloses) {
    Open();
    // The first parameter is the model number minus one, so 8 means model 9. The second is the DPI
    // in steps of 50, so 600 stands for 30000.
    Post(WM_SHOW_DPI_OSD, 8, 600);
    EXPECT_EQ(window->DpiPopup(), nullptr) << "off by default";

    Post(WM_FEEDBACK_CHANGED, 1);
    EXPECT_TRUE(ConfigText().contains("Feedback=1"));
    Post(WM_SHOW_DPI_OSD, 8, 600);
    CDPIMsg* popup = window->DpiPopup();
    ASSERT_NE(popup, nullptr);
    QCoreApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The popup's right and bottom edges meet those of the work area. On a work area of 1920 by
    // 1080 at the origin, its top left corner would be at 1684, 960.
    EXPECT_EQ(popup->GetWindowRect(), QRect(area.width() - 236, area.height() - 120, 236, 120));
    auto* bar =
        dynamic_cast<dui::CProgressUI*>(popup->GetPaintManager()->FindControl("progress_dpi"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMaxValue(), 600);
    EXPECT_EQ(bar->GetValue(), 600);
    EXPECT_TRUE(popup->GetPaintManager()->FindControl("dpi_label")->GetText().contains("30000"));
    EXPECT_EQ(popup->GetPaintManager()->FindControl("device_label")->GetText(), "KX-J");

    // The second report comes 1500 ms into the popup's life and starts its two seconds again. It
    // is therefore still open 1999 ms later, 3499 ms after it first appeared, and closes on the
    // next millisecond.
    Advance(1500);
    Post(WM_SHOW_DPI_OSD, 3, 520);
    EXPECT_EQ(window->DpiPopup(), popup) << "updated in place";
    EXPECT_TRUE(popup->GetPaintManager()->FindControl("dpi_label")->GetText().contains("26000"));
    // The bar's maximum follows the reporting model: 600 for model 9 before, now 520 for model 4.
    // Value 520 times 50 gives the 26000 in the label.
    EXPECT_EQ(bar->GetMaxValue(), 520);
    Advance(1999);
    EXPECT_EQ(window->DpiPopup(), popup);
    Advance(1);
    EXPECT_EQ(window->DpiPopup(), nullptr);

    // Model 11 reports two axes in one parameter: the low word is X, 16 times 50 or 800, and the
    // high word is Y, 40 times 50 or 2000. They go to a popup of their own.
    Post(WM_SHOW_DPI_OSD, 10, (40 << 16) | 16);
    ASSERT_NE(window->DpiXYPopup(), nullptr);
    auto* xy = window->DpiXYPopup()->GetPaintManager();
    EXPECT_TRUE(xy->FindControl("dpi_x_label")->GetText().contains(">800<"));
    EXPECT_TRUE(xy->FindControl("dpi_y_label")->GetText().contains(">2000<"));
    Post(WM_SHOW_DPI_OSD, 11, 100);
    EXPECT_EQ(window->DpiPopup(), nullptr) << "no model 12";

    // No time has passed since the two-axis popup opened, so only the end of its owner can have
    // closed it.
    window->DestroyWindow();
    EXPECT_EQ(window->DpiXYPopup(), nullptr) << "the window's end closes it";
}

TEST_F(ShellTest, MenuCommandsGoToThePageOfTheirPrefix) {
    struct Case {
        const char* name;
        std::vector<int> models;
    };
    // The prefix is case-sensitive and its number is read whole: ms_11_ must give page 11 and not
    // page 1. A name without the prefix belongs to no page, which leaves it to the window itself.
    const Case cases[] = {
        {"ms_9_profile_rename", {9}}, {"MS_9_profile_rename", {}},  {"ms_1_profile_copy", {1}},
        {"ms_11_profile_copy", {11}}, {"ms_10_macro_export", {10}}, {"configuration", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemModels(c.name), c.models) << c.name;

    // Starts hidden, so that the checks below can tell which commands bring the window up and
    // which do not.
    Open(false);
    auto post = [this](const char* name) {
        // The record travels as a raw pointer inside the message parameter, so it is made on the
        // heap and not touched here again.
        auto* record = new dui::MenuCmd;
        record->szName = QString::fromLatin1(name);
        Post(dui::WM_MENU_COMMAND, reinterpret_cast<win::WPARAM>(record));
    };
    // A command without a record. The window has to survive the null pointer and still handle the
    // commands that follow.
    Post(dui::WM_MENU_COMMAND, 0);
    // Prepared before the rename command, whose dialog would otherwise wait for an answer and hold
    // up the test.
    AnswerModal(QStringLiteral("btn_cancel"));
    post("ms_9_profile_rename");
    EXPECT_FALSE(window->IsWindowVisible());
    post("Configuration");
    EXPECT_TRUE(window->IsWindowVisible());
    window->ShowWindow(false);
    Post(dui::WM_TRAY_NOTIFY, 0, dui::WM_LBUTTONUP);
    EXPECT_TRUE(window->IsWindowVisible()) << "a click on the tray icon";
    // Two right clicks in a row must not keep EXIT from working. A null window handle afterwards
    // shows that the window is really gone.
    Post(dui::WM_TRAY_NOTIFY, 0, dui::WM_RBUTTONUP);
    Post(dui::WM_TRAY_NOTIFY, 0, dui::WM_RBUTTONUP);
    post("EXIT");
    EXPECT_EQ(window->GetHWND(), nullptr);
}

TEST_F(ShellTest, AWebsiteThatCannotBeOpenedIsSaid) {
    Open();
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir empty;
    // With PATH pointing at an empty folder no program can be found by name to open the website,
    // so the failure message has to appear.
    qputenv("PATH", empty.path().toUtf8());
    QString message;
    InModal([&message] {
        QCoreApplication::processEvents();
        dui::CPaintManagerUI* box = DialogWith(QStringLiteral("warning"));
        ASSERT_NE(box, nullptr);
        message = box->FindControl(QStringLiteral("warning"))->GetText();
        dui::driver::Click(*box, QStringLiteral("btn_ok"));
    });
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_website"));
    // PATH belongs to the whole process, so it is put back for everything that runs after the
    // click.
    qputenv("PATH", path);
    EXPECT_EQ(message, dui::CResourceManager::GetInstance().GetText("website_failed_text"));
}

TEST(Website, TheBuiltInAddressIsHttps) {
    EXPECT_TRUE(win::IsHttpsAddress(kWebsiteAddress));
}

TEST_F(ShellTest, TimersAndMessagesReachOnlyTheirPage) {
    Open();
    struct Case {
        win::UINT id;
        int page; // 0: none
    };
    const Case timers[] = {{540, 2}, {604, 6}, {524, 0}, {512, 1}, {687, 11}, {672, 11}, {526, 0}};
    for (const Case& c : timers) {
        // Comparing with n == c.page tests both directions: the right page must accept the id and
        // all others must refuse it. Page 0 equals no n, so there every page has to refuse.
        for (int n = 1; n <= kModelCount; ++n)
            EXPECT_EQ(window->Page(n).RoutesTimer(c.id), n == c.page) << c.id << " page " << n;
    }
    // 0x601 and 0x609 go to page 1 while 0x600 and 0x60A, just outside them, go to no page. This
    // catches a bound that is off by one.
    const Case messages[] = {{0x600, 0}, {0x601, 1}, {0x609, 1},
                             {0x60A, 0}, {0x61A, 2}, {0x6AA, 11}};
    for (const Case& c : messages) {
        for (int n = 1; n <= kModelCount; ++n)
            EXPECT_EQ(window->Page(n).RoutesMessage(c.id), n == c.page) << c.id << " page " << n;
    }
}

TEST_F(ShellTest, DeviceListFollowsTheLinks) {
    PlugMouse(9);
    Open();
    auto* tab = Get<dui::CTabLayoutUI>("device_tab_switch");
    ASSERT_NE(tab, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab->GetCurSel(), 1) << "a mouse on the cable at start";
    EXPECT_EQ(window->DeviceCount(), 1);
    EXPECT_TRUE(Find("ver_device_9")->IsVisible());
    EXPECT_FALSE(Find("ver_device_3")->IsOwnVisible());
    // A marker on page 1. It is read again at the end of the test, after the tab has moved between
    // list, page and empty view, to show that none of those moves reset it.
    window->Page(1).captureFlags->bytes[1] = 1;
    dui::driver::Layout(Manager());
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_device_9"));
    // Tab 0 is the view without devices and tab 1 the list, so the page of model n sits at n + 1:
    // model 9 is at tab 10.
    EXPECT_EQ(tab->GetCurSel(), 10);
    ASSERT_TRUE(dui::driver::Click(Manager(), "ms_9_btn_back_device"));
    EXPECT_EQ(tab->GetCurSel(), 1);
    // Opens the page again, so that the arrival of the second mouse finds a page open and not the
    // list.
    dui::driver::Click(Manager(), "btn_device_9");

    // A mouse that arrives while the window runs: its page comes up a second later.
    PlugMouse(3);
    Advance(999);
    EXPECT_EQ(window->DeviceCount(), 1);
    Advance(1);
    EXPECT_EQ(window->DeviceCount(), 2);
    EXPECT_EQ(tab->GetCurSel(), 1) << "an open page goes back to the list";
    EXPECT_TRUE(Find("ver_device_3")->IsVisible());

    // While hidden, the window updates its count and entries but leaves the tab at 1, although no
    // device is left. Activation then catches up and moves it to 0.
    window->ShowWindow(false);
    UnplugMouse(9);
    UnplugMouse(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->DeviceCount(), 0);
    EXPECT_EQ(tab->GetCurSel(), 1) << "a hidden window keeps its tab";
    EXPECT_FALSE(Find("ver_device_9")->IsOwnVisible());
    Post(win::WM_ACTIVATE_INSTANCE);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_EQ(window->Page(1).captureFlags->bytes[1], 1) << "the list leaves key capture alone";
}

// Every top-level window that is shown, by its class name.
class ShownWindows final : public QObject {
public:
    // A filter on the application object sees the events of every object in the main thread, so
    // windows the test holds no pointer to are recorded too.
    ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownWindows() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        // A name is added for each show event, so a window shown twice appears twice. Comparing
        // with a list of one name therefore also proves that it was shown once.
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            names << widget->objectName();
        return false;
    }
    QStringList names;
};

TEST_F(ShellTest, AStartWithAnArgumentShowsNoWindowUntilActivated) {
    PlugMouse(9); // its page comes up and applies meanwhile, as at any start
    char program[] = "velqor-studio";
    char argument[] = "-auto";
    char* arguments[] = {program, argument, nullptr};
    const QString main = QStringLiteral("VELQOR STUDIO");
    // Has to exist before the window does, or a brief appearance during construction or start
    // would go unrecorded.
    ShownWindows shown;

    window = std::make_unique<CMainWnd>();
    ASSERT_TRUE(StartMainWindow(*window, 2, arguments));
    FinishRequests(3000);
    EXPECT_EQ(shown.names, QStringList()) << "nothing mapped, not even for a moment";
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(window->DeviceCount(), 1);
    Post(win::WM_ACTIVATE_INSTANCE);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(shown.names, QStringList{main});

    CloseWindow();
    // The list still holds the first window's name, which would otherwise be counted in the second
    // start.
    shown.names.clear();
    window = std::make_unique<CMainWnd>();
    // The array is the same, but a count of 1 hides the argument from the start code.
    ASSERT_TRUE(StartMainWindow(*window, 1, arguments));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.names, QStringList{main}) << "without an argument the window shows";
}

// Each model's current profile changed behind its sub-pages' back; a language switch shows it
// on every one of them, button labels (in the new language) included.
TEST_F(ShellTest, ALanguageSwitchRefreshesEverySubPageOfEveryModel) {
    Open();
    // All pages are built first, so that their controls exist with the old values and the switch
    // has something stale to refresh.
    for (int n = 1; n <= kModelCount; ++n)
        window->Page(n).Build();
    for (int n = 1; n <= kModelCount; ++n) {
        // The lock lasts for one turn of the loop and is released before SwitchLanguage(), which
        // has to read these same profiles.
        const auto s = window->Page(n).Link()->Session().Lock();
        s->Current()->Visit([](auto& p) {
            p.keys[2].functionCode = FN_KEYBOARD_KEY;
            p.keys[2].functionGroup = FN_GROUP_KEYBOARD;
            p.keys[2].modifiers = 0;
            p.keys[2].usage = 0x28; // Enter
            p.dpiLevels[0] = 64;
            p.lightBrightness = 3;
            p.sleepValue = 7;
            // The profile type differs between models and not all have this field. The check is
            // made at compile time, so the lambda still compiles for those without it.
            if constexpr (requires { p.countdownMinutes; })
                p.countdownMinutes = 9;
        });
    }
    window->SwitchLanguage(5);
    const QString enter = dui::CResourceManager::GetInstance().GetText("key_Enter");
    EXPECT_EQ(enter, LanguageText("lan/DE.xml", "key_Enter"));
    for (int n = 1; n <= kModelCount; ++n) {
        const auto control = [&](const char* suffix) {
            return Find(QStringLiteral("ms_%1_%2").arg(n).arg(QLatin1String(suffix)));
        };
        const auto value = [&](const char* slider) {
            auto* found = dynamic_cast<dui::CSliderUI*>(control(slider));
            // A missing control, or one that is not a slider, gives -1. The expectation then fails
            // with the model number instead of crashing on a null pointer.
            return found ? found->GetValue() : -1;
        };
        ASSERT_NE(control("option_key_3"), nullptr) << n;
        // Index 2 of the keys is shown by button 3. Its label must be the German name of the Enter
        // key, which proves the new assignment and the new language at once.
        EXPECT_EQ(control("option_key_3")->GetText(), enter) << n;
        EXPECT_EQ(value("slider_dpi_1"), 64) << n;
        EXPECT_EQ(value("slider_brightness"), 3) << n;
        EXPECT_EQ(value("slider_sleep"), 7) << n;
        if (Model(n).hasOledPage)
            EXPECT_EQ(value("slider_jishi_timer"), 9) << n;
    }
}

TEST_F(ShellTest, ApplyProgressRunsToItsEndAndIsIgnoredWhileHidden) {
    Open();
    auto* bar = Get<dui::CProgressUI>("progress");
    dui::CControlUI* ring = Find("apply_ring");
    dui::CControlUI* label = Find("label_download");
    ASSERT_TRUE(bar && ring && label);
    const auto& texts = dui::CResourceManager::GetInstance();

    Post(WM_APPLY_BEGIN, 12, 0);
    EXPECT_TRUE(ring->IsOwnVisible());
    EXPECT_EQ(label->GetText(), texts.GetText("downloading_text"));
    EXPECT_EQ(bar->GetMaxValue(), 12);
    Post(WM_APPLY_PROGRESS, 11);
    EXPECT_EQ(bar->GetValue(), 11);
    EXPECT_EQ(label->GetText(), texts.GetText("downloading_text"));
    // The text changes only when progress reaches the maximum: 11 of 12 is still downloading. The
    // ring then stays for another 200 ms.
    Post(WM_APPLY_PROGRESS, 12);
    EXPECT_EQ(label->GetText(), texts.GetText("downloaded_text"));
    Advance(199);
    EXPECT_TRUE(ring->IsOwnVisible());
    Advance(1);
    EXPECT_FALSE(ring->IsOwnVisible());

    // Messages for a hidden window are dropped, so the bar keeps 12 from the finished run and does
    // not take the 2.
    window->ShowWindow(false);
    Post(WM_APPLY_BEGIN, 5, 0);
    Post(WM_APPLY_PROGRESS, 2);
    EXPECT_FALSE(ring->IsOwnVisible());
    EXPECT_EQ(bar->GetValue(), 12);
}

TEST_F(ShellTest, LanguageChosenInThePanelRelabelsEveryOpenWindow) {
    Open();
    const auto& texts = dui::CResourceManager::GetInstance();
    // Opened before the panel, so that a window other than the panel and the main window has to
    // take the new language while it is already on screen.
    CLowPowerMsg* warning = new CLowPowerMsg;
    OpenScreenPopup(*warning, window->GetHWND());
    QCoreApplication::processEvents();
    bool ran = false;
    InModal([&] {
        CAboutWnd* panel = window->SettingsPanel();
        ASSERT_NE(panel, nullptr);
        QCoreApplication::processEvents();
        auto& pm = *panel->GetPaintManager();
        EXPECT_TRUE(dynamic_cast<dui::COptionUI*>(pm.FindControl("option_lan_2"))->IsSelected());
        EXPECT_TRUE(Find("ver_disable_windows")->IsOwnVisible());
        ASSERT_TRUE(dui::driver::Click(pm, "option_lan_4"));
        QCoreApplication::processEvents();
        const QString back = LanguageText("lan/RU.xml", "back_text");
        EXPECT_EQ(pm.FindControl("btn_back")->GetToolTip(), back);
        EXPECT_EQ(Find("exit_btn")->GetToolTip(), LanguageText("lan/RU.xml", "close_text"));
        EXPECT_EQ(warning->GetPaintManager()->FindControl("label")->GetText(),
                  LanguageText("lan/RU.xml", "low_battery_text"));
        EXPECT_EQ(window->LanguageId(), 4);
        // A failed ASSERT inside the lambda leaves only the lambda, and one that is never called
        // fails nothing. The flag shows outside that the body ran to this point.
        ran = true;
        dui::driver::Click(pm, "btn_back");
    });
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_setting"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(window->SettingsPanel(), nullptr);
    EXPECT_FALSE(Find("ver_disable_windows")->IsOwnVisible());
    EXPECT_TRUE(ConfigText().contains("lanId=4"));
    EXPECT_EQ(texts.GetText("back_text"), LanguageText("lan/RU.xml", "back_text"));
    warning->Close(0);
}

TEST_F(ShellTest, StartupSwitchOfThePanelWritesAndRemovesTheAutostartEntry) {
    Open();
    const QString entry = win::AutostartEntryPath();
    // The entry must lie in the test's own configuration folder, or the test would change the
    // autostart of whoever runs it.
    EXPECT_TRUE(entry.startsWith(config.path()));
    // Opens the panel, checks the box as it stands before the click, toggles it once and closes
    // the panel. The argument is thus the state left by the previous step, not the wanted one.
    auto clickInPanel = [&](bool expectChecked) {
        InModal([&, expectChecked] {
            auto& pm = *window->SettingsPanel()->GetPaintManager();
            QCoreApplication::processEvents();
            auto* box = dynamic_cast<dui::CCheckBoxUI*>(pm.FindControl("check_startup"));
            EXPECT_EQ(box->GetCheck(), expectChecked);
            dui::driver::Click(pm, "check_startup");
            QCoreApplication::processEvents();
            dui::driver::Click(pm, "btn_back");
        });
        ASSERT_TRUE(dui::driver::Click(Manager(), "btn_setting"));
    };
    clickInPanel(false);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(win::IsAutostartEnabled());
    EXPECT_TRUE(ConfigText().contains("Startup=1"));

    // Removing CONFIG.ini while no window is open leaves the autostart entry as the only trace of
    // the setting.
    CloseWindow();
    QFile::remove(data.filePath("CONFIG.ini"));
    Open();
    clickInPanel(true); // the entry alone switches it on at start
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(ConfigText().contains("Startup=0"));
    // Checks that the box was off after the entry was removed.
    clickInPanel(false);
}

TEST_F(ShellTest, OverlayClickClosesTheSettingsPanel) {
    Open();
    InModal([&] {
        QCoreApplication::processEvents();
        ASSERT_NE(window->SettingsPanel(), nullptr);
        // The click goes to the main window's overlay while the panel's modal loop runs. Closing
        // the panel ends that loop, which lets the outer click on btn_setting return.
        ASSERT_TRUE(dui::driver::Click(Manager(), "ver_disable_windows"));
    });
    ASSERT_TRUE(dui::driver::Click(Manager(), "btn_setting"));
    EXPECT_EQ(window->SettingsPanel(), nullptr);
    EXPECT_FALSE(Find("ver_disable_windows")->IsOwnVisible());
}

TEST_F(ShellTest, StartRemovesTheTemporariesOfAnInterruptedSettingsSave) {
    const QString stale = data.filePath("CONFIG.ini.k3Ep7Z");
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SETTING]\n");
    // The buffered text has to reach the file before its time is set, since a later write at close
    // would make the file look new again.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    file.close();
    Open();
    EXPECT_FALSE(QFile::exists(stale));
}

TEST_F(ShellTest, AFailedSaveIsToldOnceAndLaterSavesKeepTrying) {
    const QString notice = LanguageText("lan/EN.xml", "save_failed_text");
    int shown = 0;
    QTimer watcher;
    // The notice can come up at any point while events run, so a timer looks for it and answers
    // it. The text is compared as well, since other boxes may have an OK button.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        dui::CPaintManagerUI* box = DialogWith(QStringLiteral("btn_ok"));
        dui::CControlUI* text = box ? box->FindControl(QStringLiteral("warning")) : nullptr;
        if (text && text->GetText() == notice) {
            ++shown;
            dui::driver::Click(*box, QStringLiteral("btn_ok"));
        }
    });
    watcher.start(5);
    const auto waitFor = [](const std::function<bool()>& done) {
        // Bounded to 200 rounds, so a condition that never comes true fails the test instead of
        // hanging it. Passing one that is always false simply lets events run.
        for (int i = 0; i < 200 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    QFile blocker(data.filePath("ms_9")); // the model's folder cannot be made
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Open();
    waitFor([&] { return shown > 0; });
    EXPECT_EQ(shown, 1);
    const auto save = [this] { window->Page(9).Link()->Session().Lock().Save(); };
    save();
    // Gives a second notice the full number of rounds to appear before the count is checked.
    waitFor([] { return false; });
    EXPECT_EQ(shown, 1) << "once per session";

    ASSERT_TRUE(blocker.remove());
    save();
    const QString saved = data.filePath("ms_9/pro.data");
    // The whole file is 4 + 6 * 128552 = 771316 bytes. A missing file has size 0, so this also
    // shows that the model's folder could be made once the blocker was gone.
    EXPECT_EQ(QFileInfo(saved).size(), 4 + (5 + 1) * 128552) << "the next save tried again";
    EXPECT_EQ(shown, 1);
}

// A Bluetooth mouse whose node appears just after its page first looked for it.
class NodeAfterTheFirstLook final : public emulator::FakeHidBackend {
public:
    explicit NodeAfterTheFirstLook(const ModelDescriptor& model)
        : model_(model) {}
    std::vector<hid::DeviceInfo> Enumerate(std::uint16_t vendorId,
                                           std::uint16_t productId) override {
        // The answer is taken before the node is added, so the first search for this model misses
        // it and a later one finds it.
        std::vector<hid::DeviceInfo> found = FakeHidBackend::Enumerate(vendorId, productId);
        if (vendorId == model_.bleVid && productId == model_.blePid && !added_) {
            // Set before Add(), so that the node is added once even if adding it leads to another
            // search.
            added_ = true;
            Add({emulator::BleHidInterface(model_, emulator::BleAddress(model_))});
        }
        return found;
    }

private:
    const ModelDescriptor& model_;
    bool added_ = false;
};

TEST_F(ShellTest, ABluetoothMouseThatAppearsWhileTheWindowStartsIsSeen) {
    const ModelDescriptor& model = Model(9);
    // Replaces the backend before Open(), since the first search happens during the start.
    emulator::ScopedBackend appearing{std::make_shared<NodeAfterTheFirstLook>(model)};
    Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Page(9).Link()->Session().Links().bleLinkUp, 1);
}

} // namespace
} // namespace velqor::test
