/*
 * Runs the gallery skin from end to end in one window: it looks up a sample of named controls,
 * selects a list row, hovers a button, writes a screenshot and reads two pixels from it, then
 * changes page. Gallery turns the selection notices of the side options into page changes, so the
 * final click passes through Notify before visibility is checked.
 */
#include "SkinWindow.h"
#include "platform/dui/Container.h"
#include "platform/dui/Dui.h"
#include "platform/dui/List.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/UiDriver.h"

#include <QImage>
#include <gtest/gtest.h>

namespace velqor::dui::test {
namespace {

// The gallery as a program would run it: the side options switch the pages.
class Gallery : public SkinWindow {
public:
    Gallery()
        : SkinWindow(QStringLiteral("gallery.xml")) {}
    void Notify(TNotifyUI& msg) override {
        SkinWindow::Notify(msg);
        // A name's place here is its page index, so nav_lists picks page 1; the order must match
        // the tabs of the skin.
        const QStringList pages{"nav_controls", "nav_lists", "nav_colours"};
        if (msg.sType == "selectchanged" && pages.contains(msg.pSender->GetName()))
            Get<CTabLayoutUI>("pages")->SelectItem(
                static_cast<int>(pages.indexOf(msg.pSender->GetName())));
    }
};

TEST(Gallery, BuildsEveryControlAndRendersTheScreenshot) {
    CResourceManager::GetInstance().SetResourcePath(QStringLiteral(VELQOR_RES_DIR));
    Gallery window;
    ASSERT_NE(window.Open(800, 572), nullptr);
    for (const char* name :
         {"btn_apply", "option_rate_1", "check_motion", "edit_dpi", "edit_name", "slider_dpi",
          "progress_battery", "combo_lan", "list_profile", "ColorPallet", "dpi_label"})
        EXPECT_NE(window.Find(name), nullptr) << name;
    window.Get<CListUI>("list_profile")->SelectItem(1, false, false);
    driver::Hover(*window.GetPaintManager(), "btn_cancel");

    const QString path = QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/gallery.png");
    ASSERT_TRUE(driver::GrabToPng(window, path));
    const QImage shot(path);
    ASSERT_EQ(shot.size(), QSize(800, 572));
    // The image was just checked to be 800 by 572, so layout positions serve directly as pixel
    // positions.
    const QPoint apply = window.Find("btn_apply")->GetPos().topLeft() + QPoint(6, 6);
    EXPECT_EQ(shot.pixelColor(apply).name(), "#e37004");
    EXPECT_EQ(shot.pixelColor(400, 30).name(), "#1a1c22");

    driver::Click(*window.GetPaintManager(), "nav_lists");
    EXPECT_TRUE(window.Find("list_rows")->IsVisible());
    EXPECT_FALSE(window.Find("btn_apply")->IsVisible());
}

} // namespace
} // namespace velqor::dui::test
