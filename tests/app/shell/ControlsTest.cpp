/*
 * Checks the shell's custom controls inside real windows built from short skin texts.
 * ControlWindow creates the window, lays it out and filters text changes; the tests then drive its
 * controls directly or through its paint manager. They cover the making of sub-pages from tags,
 * the looks of list rows, the digit filter and the slider's default text colour.
 */
#include "ShellFixture.h"
#include "pages/SubPages.h"
#include "platform/dui/Container.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/Edit.h"
#include "platform/dui/ResourceManager.h"
#include "ui/controls/EditFilters.h"
#include "ui/controls/ListView.h"
#include "ui/controls/SliderText.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace velqor::test {
namespace {

// A window of one skin given as text, with the shell's custom controls.
class ControlWindow : public dui::WindowImplBase {
public:
    explicit ControlWindow(QString skin)
        : skin_(std::move(skin)) {}
    // The layout comes last, because the mouse test needs controls that already have positions.
    void Open() {
        Create(nullptr, QString(), dui::UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 300);
        QCoreApplication::processEvents();
        dui::driver::Layout(m_pm);
    }
    // Lets a skin name sub-page tags such as MS_9_Light, which are made by CreateSubPage.
    dui::CControlUI* CreateControl(const QString& className) override {
        return CreateSubPage(className);
    }
    void Notify(dui::TNotifyUI& msg) override {
        if (msg.sType == u"textchanged") {
            // Counts before filtering, so a rewrite by the filter shows up as one more change.
            ++textChanges;
            FilterEditSignedDigits(dynamic_cast<dui::CRichEditUI*>(msg.pSender),
                                   msg.pSender->GetText());
        }
    }
    template <class T>
    T* Get(const QString& name) {
        // Null when the name is missing or the control is of another class.
        return dynamic_cast<T*>(m_pm.FindControl(name));
    }
    int textChanges = 0;

protected:
    QString GetSkinFile() const override { return skin_; }

private:
    QString skin_;
};

// Covers the tag lookup first, then a sub-page whose skin file cannot be found.
TEST_F(ShellTest, SkinTagsMakeTheSubPageOfTheirModel) {
    struct Case {
        const char* tag;
        const char* made; // null: nothing
    };
    // Includes a tag in lower case, which still gives the usual class, and two model and page
    // pairs that give nothing.
    const Case cases[] = {{"MS_9_DPI", "MS_9_DPI"},      {"ms_9_dpi", "MS_9_DPI"},
                          {"MS_1_Keys", "MS_1_Keys"},    {"MS_11_Performance", "MS_11_Performance"},
                          {"MS_2_OLED", "MS_2_OLED"},    {"MS_11_OLED", "MS_11_OLED"},
                          {"MS_3_OLED", nullptr},        {"MS_12_DPI", nullptr},
                          {"MS_10_Macro", "MS_10_Macro"}};
    for (const Case& c : cases) {
        // The control is never added to a container, so the test must free it.
        std::unique_ptr<dui::CControlUI> made(CreateSubPage(QString::fromLatin1(c.tag)));
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.tag;
        const QString tag = QString::fromLatin1(c.made);
        EXPECT_EQ(made->GetClass(), tag + QStringLiteral("UI"));
        EXPECT_EQ(made->GetInterface(tag), made.get()) << c.tag;
        // CreateSubPage ignores case in this tag, while GetInterface does not.
        EXPECT_EQ(made->GetInterface(tag.toLower()), nullptr) << "the interface name is exact";
        EXPECT_NE(made->GetInterface(QStringLiteral("IContainer")), nullptr);
    }
    EXPECT_NE(
        dynamic_cast<CMS_9_DPIUI*>(
            std::unique_ptr<dui::CControlUI>(CreateSubPage(QStringLiteral("ms_9_dpi"))).get()),
        nullptr);

    // A resource folder without the sub-page's skin file.
    dui::CResourceManager& resources = dui::CResourceManager::GetInstance();
    // The resource manager is one shared instance, so its path is saved here and put back right
    // after Open; otherwise later tests would search the empty folder.
    const QString resourcePath = resources.GetResourcePath();
    QTemporaryDir empty;
    resources.SetResourcePath(empty.path());
    ControlWindow window(QStringLiteral(
        "<Window><VerticalLayout><MS_9_Light name=\"ms_9_light\"/></VerticalLayout></Window>"));
    window.Open();
    resources.SetResourcePath(resourcePath);
    auto* light = window.Get<CMS_9_LightUI>("ms_9_light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->SkinFile(), "MS/MS_9/ms_9_lightpage.xml");
    // The control itself exists and knows its file, but has no children.
    EXPECT_EQ(light->GetCount(), 0) << "a sub-page without its skin file stays empty";
}

// The selected page of a row's tab layout tells its look: 0 is normal, 1 is hover and 2 is
// selected.
TEST_F(ShellTest, ListViewRowsShowNormalHoverAndSelectedLooks) {
    ControlWindow window(QStringLiteral("<Window><VerticalLayout><ListView name=\"list\" "
                                        "height=\"200\"/></VerticalLayout></Window>"));
    window.Open();
    auto* list = window.Get<CListViewUI>("list");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
        dui::CDialogBuilder builder;
        auto* row = dynamic_cast<CListItemUI*>(
            builder.Create(QStringLiteral("MacroListItemLayout.xml"), {}, list));
        ASSERT_NE(row, nullptr);
        list->Add(row);
        row->SetItemName(QStringLiteral("Profile %1").arg(i));
        // Rows come from one layout file, so a name of its own lets row_1 be found in the whole
        // window below.
        row->RenameTabControl(QStringLiteral("row_%1").arg(i), QStringLiteral("edit_btn"));
    }
    // The rows were added after Open, so they need another layout before GetPos gives usable
    // points.
    dui::driver::Layout(*window.GetPaintManager());
    auto page = [&](int row) {
        auto* item = dynamic_cast<dui::CContainerUI*>(list->GetItemAt(row));
        return dynamic_cast<dui::CTabLayoutUI*>(item->FindSubControl("list_node_tab"))->GetCurSel();
    };
    ASSERT_TRUE(list->SelectRow(1));
    EXPECT_EQ(page(1), 2);
    EXPECT_NE(window.GetPaintManager()->FindControl("row_1"), nullptr);

    auto* pm = window.GetPaintManager();
    const QRect r1 = list->GetItemAt(1)->GetPos();
    pm->OnMouseMove(r1.center());
    EXPECT_EQ(page(1), 2) << "the selected row keeps its look";
    pm->OnMouseMove(list->GetItemAt(0)->GetPos().center());
    EXPECT_EQ(page(0), 1);
    // Moving on to row 2 must send row 0 back from hover to normal.
    pm->OnMouseMove(list->GetItemAt(2)->GetPos().center());
    EXPECT_EQ(page(0), 0);

    // Rows are 0 to 2, so 3 is refused and row 1 must stay selected.
    EXPECT_FALSE(list->SelectRow(3)) << "no such row";
    EXPECT_EQ(page(1), 2);
    // -1 clears the selection and counts as success.
    EXPECT_TRUE(list->SelectRow(-1));
    EXPECT_EQ(page(1), 0);
    EXPECT_EQ(list->SelectedRow(), -1);
}

TEST_F(ShellTest, NumericEditKeepsDigitsInOnePass) {
    ControlWindow window(QStringLiteral(
        "<Window><VerticalLayout><RichEdit name=\"x\" height=\"30\"/></VerticalLayout></Window>"));
    window.Open();
    auto* edit = window.Get<dui::CRichEditUI>("x");
    edit->SetText(QStringLiteral("-1x2-abcdefghijklmnopqrstuvwxyz3"));
    EXPECT_EQ(edit->GetText(), "-12-3");
    // The kept text "-12-3" has five characters, so a caret at its end is at 5 with nothing
    // selected.
    EXPECT_EQ(edit->GetSelStart(), 5);
    EXPECT_EQ(edit->GetSelEnd(), 5);
    // The first change is the SetText above and the second is the filter's rewrite. Filtering
    // "-12-3" again changes nothing, so no third one follows.
    EXPECT_EQ(window.textChanges, 2) << "one rewrite, seen once more";
}

TEST_F(ShellTest, SliderTextPaintsWithTheDefaultColoursFromThen) {
    ControlWindow window(
        QStringLiteral("<Window defaultfontcolor=\"#FF112233\"><VerticalLayout>"
                       "<SliderText name=\"s\" height=\"30\"/></VerticalLayout></Window>"));
    window.Open();
    auto* slider = window.Get<CSliderTextUI>("s");
    ASSERT_NE(slider, nullptr);
    slider->SetText(QStringLiteral("1600"));
    EXPECT_EQ(slider->GetText(), "1600");
    QImage image(300, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The colour is checked after painting, as the skin sets none on the slider itself and the
    // window's defaultfontcolor must be picked up. The pixels are not examined.
    window.GetPaintManager()->Paint(painter, image.rect());
    EXPECT_EQ(slider->GetTextColor(), 0xFF112233u);
}

} // namespace
} // namespace velqor::test
