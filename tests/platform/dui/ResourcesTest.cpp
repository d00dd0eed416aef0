/*
 * Checks the texts and messages around the windows: language files, inline text markup, and the
 * menu and tray messages that a receiving window collects. The language tests write small files
 * into a temporary folder and point the shared resource manager at it, restoring the old path
 * afterwards. Menu and tray tests open a Receiver, set off an action and run the event loop,
 * because the results arrive as posted messages.
 */
#include "SkinWindow.h"
#include "platform/dui/Markup.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/TrayIcon.h"
#include "platform/dui/UiDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

// Creates the parent folder first, as opening for writing does not. A failed ASSERT leaves just
// this function, not its caller; f is flushed and closed as it goes out of scope.
void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class Languages : public testing::Test {
protected:
    Languages() {
        Write(dir.filePath("lan/EN.xml"), R"(<Language name="English">
            <Text key="hello_text">Hello</Text><Text key="tip_text">Tip</Text></Language>)");
        Write(dir.filePath("lan/DE.xml"), R"(<Language name="Deutsch">
            <Text key="hello_text">Hallo</Text></Language>)");
        // Text is left unclosed, which makes the file malformed.
        Write(dir.filePath("lan/BAD.xml"), R"(<Language><Text key="hello_text">Oops</Language>)");
        previous = resources.GetResourcePath();
        resources.SetResourcePath(dir.path());
    }
    // The manager is a shared instance that outlives the test, so the path must go back; this body
    // runs before dir is destroyed and its folder removed.
    ~Languages() override { resources.SetResourcePath(previous); }

    QTemporaryDir dir;
    CResourceManager& resources = CResourceManager::GetInstance();
    QString previous;
};

TEST_F(Languages, ReloadTextRelabelsLiveControlsAndAMissingKeyShowsItself) {
    ASSERT_TRUE(resources.LoadLanguage("lan/EN.xml"));
    SkinWindow window(R"(<Window><VerticalLayout>
        <Label name="label" textkey="hello_text" tooltip="tip_text"/>
        <Label name="plain" text="hello_text"/></VerticalLayout></Window>)");
    window.Open();
    CControlUI* label = window.Find("label");
    EXPECT_EQ(label->GetText(), "Hello");
    EXPECT_EQ(label->GetToolTip(), "Tip");
    EXPECT_EQ(window.Find("plain")->GetText(), "hello_text");

    ASSERT_TRUE(resources.LoadLanguage("lan/DE.xml"));
    resources.ReloadText();
    EXPECT_EQ(label->GetText(), "Hallo");
    // DE.xml has no tip_text, so the key itself shows. The Tip of EN.xml does not linger: loading
    // a language replaces the former texts.
    EXPECT_EQ(label->GetToolTip(), "tip_text");
    label->SetText("unknown_text");
    EXPECT_EQ(label->GetText(), "unknown_text");
}

TEST_F(Languages, ABrokenOrMissingFileKeepsTheTexts) {
    ASSERT_TRUE(resources.LoadLanguage("lan/EN.xml"));
    EXPECT_FALSE(resources.LoadLanguage("lan/BAD.xml"));
    EXPECT_FALSE(resources.LoadLanguage("lan/XX.xml"));
    EXPECT_EQ(resources.GetText("hello_text"), "Hello");
}

TEST(Markup, FontAndColourRunsToleratingStrayClosingTags) {
    // The first f tag is written like a closing one but carries a number, so it opens font 1601;
    // the six-digit colour gains alpha FF.
    const QList<MarkupRun> runs = ParseMarkup("DPI: </f 1601><c #E37004>800</c></f>");
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, "DPI: ");
    EXPECT_EQ(runs[0].font, -1);
    EXPECT_EQ(runs[1].text, "800");
    EXPECT_EQ(runs[1].font, 1601);
    EXPECT_EQ(runs[1].color, 0xFFE37004u);
    // Stray closing tags vanish, while the unknown tag x and a lone less-than sign stay as text.
    EXPECT_EQ(MarkupPlainText("</c>a<f 2>b</f></f>c<x>"), "abc<x>");
    EXPECT_EQ(MarkupPlainText("a < b"), "a < b");
}

constexpr UINT kMenuPosted = 1;

class Receiver : public SkinWindow {
public:
    Receiver()
        : SkinWindow(R"(<Window size="300,200"><Control/></Window>)") {}
    std::vector<MenuCmd> commands;
    std::vector<LPARAM> tray;

protected:
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                bool& handled) override {
        if (message == WM_MENU_COMMAND) {
            handled = true;
            // An empty result is skipped; otherwise a copy is stored, as record ends with this
            // block.
            if (auto record = AdoptMenuCommand(wParam))
                commands.push_back(*record);
        } else if (message == WM_TRAY_NOTIFY) {
            handled = true;
            tray.push_back(lParam);
        }
        return kMenuPosted;
    }
};

TEST(Menu, AChoicePostsAHeapRecordAndTheMenuEnds) {
    Receiver receiver;
    receiver.Open();
    CMenuWnd menu;
    menu.Init(nullptr, R"(<Menu width="180">
        <MenuElement name="configuration" text="Settings" userdata="u1"/>
        <MenuElement name="exit" text="Exit" checked="true"/></Menu>)",
              QPoint(100, 100), receiver.GetPaintManager());
    ASSERT_TRUE(menu.IsOpen());
    // Two entries of 32 plus 10 give a height of 74; the width comes from the skin.
    EXPECT_EQ(menu.GetWidget()->size(), QSize(180, 2 * 32 + 10));
    ASSERT_TRUE(driver::Click(*menu.GetPaintManager(), "exit"));
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.commands.size(), 1u);
    EXPECT_EQ(receiver.commands[0].szName, "exit");
    EXPECT_EQ(receiver.commands[0].szText, "Exit");
    EXPECT_TRUE(receiver.commands[0].bChecked);
    EXPECT_FALSE(menu.IsOpen());
}

TEST(Tray, MouseActionsArriveAsWin32MouseMessages) {
    Receiver receiver;
    receiver.Open();
    CTrayIcon tray;
    tray.CreateTrayIcon(receiver.GetHWND(), QIcon(), "VELQOR STUDIO");
    EXPECT_EQ(tray.GetToolTipText(), "VELQOR STUDIO");
    tray.OnActivated(QSystemTrayIcon::Trigger);
    tray.OnActivated(QSystemTrayIcon::Context);
    tray.OnActivated(QSystemTrayIcon::DoubleClick);
    QCoreApplication::processEvents();
    // In order: WM_LBUTTONUP, WM_RBUTTONUP and WM_LBUTTONDBLCLK.
    EXPECT_EQ(receiver.tray, (std::vector<LPARAM>{0x202, 0x205, 0x203}));
}

} // namespace
} // namespace velqor::dui::test
