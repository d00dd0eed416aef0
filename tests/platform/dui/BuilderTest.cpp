/*
 * Checks how XML skins become trees of controls and how those trees behave afterwards. A builder
 * takes skin text or a file path, creates controls by class name and reports a reason when it
 * fails. Most tests open a window on an inline skin and look controls up by name, which relies on
 * the paint manager's index following changes to the tree. The rest cover when a skin file is read
 * again, when a compiled tree may replace it, and the layout and visibility of the finished
 * controls.
 */
#include "SkinWindow.h"
#include "platform/dui/Button.h"
#include "platform/dui/Container.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/Label.h"
#include "platform/dui/SkinTree.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace velqor::dui::test {
namespace {

// One row of the table below: a label that names the test case, the skin as markup or a path, and
// a piece of text the builder's error must contain.
struct BadSkin {
    const char* what;
    QString skin;
    QString reason;
};

class BadSkins : public testing::TestWithParam<BadSkin> {};

// The error is matched by a fragment, usually the offending name or the line number, so its
// wording can change without breaking the table.
TEST_P(BadSkins, AreRefusedWithAReason) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(GetParam().skin, {}, nullptr, &pm), nullptr);
    EXPECT_TRUE(builder.GetLastError().contains(GetParam().reason))
        << builder.GetLastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSkins,
    testing::Values(
        BadSkin{"unknown attribute", R"(<Window><Label colour="#FFFFFF"/></Window>)", "colour"},
        BadSkin{"unclosed tag", R"(<Window><VerticalLayout><Label/></Window>)", "line 1"},
        BadSkin{"missing file", "no/such/skin.xml", "cannot be opened"},
        BadSkin{"unknown class", R"(<Window><Gadget/></Window>)", "unknown control class <Gadget>"},
        BadSkin{"bad colour", R"(<Window><Label bkcolor="red"/></Window>)", "bkcolor"},
        BadSkin{"bad number", R"(<Window><Label height="tall"/></Window>)", "height"},
        BadSkin{"two roots", R"(<Window><Label/><Label/></Window>)", "more than one root"},
        BadSkin{"children of a leaf", R"(<Window><Label><Label/></Label></Window>)", "cannot hold"},
        BadSkin{"bad window attribute", R"(<Window sise="1,2"><Label/></Window>)", "sise"},
        BadSkin{"empty", "<Window/>", "no control"}),
    [](const testing::TestParamInfo<BadSkin>& info) {
        // Test names may hold only letters, digits and underscores, so "unknown attribute" becomes
        // "unknown_attribute". The cast matters because isalnum is undefined for negative values,
        // which a plain char can have.
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A control whose own set-up changes a child from code, as sub-pages do in DoInit.
class SelfSelecting : public CHorizontalLayoutUI {
public:
    void DoInit() override {
        auto* option = new COptionUI;
        option->SetName(QStringLiteral("inner_option"));
        Add(option);
        // The option is already in the tree here, so a selection notice would have a way to the
        // window; the test below expects none during building.
        option->Selected(true, true);
    }
};

// A window that supplies one class of its own and records the class names it is asked for,
// including those it turns down by returning null.
class Factory : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    CControlUI* CreateControl(const QString& className) override {
        asked.append(className);
        // Compared without regard to case because the skin writes the element as ms_9_dpi.
        if (className.compare(u"MS_9_DPI", Qt::CaseInsensitive) == 0)
            return new SelfSelecting;
        return nullptr;
    }
    QStringList asked;
};

CControlUI* MakeRegistered() {
    auto* label = new CLabelUI;
    label->SetText(QStringLiteral("from the factory"));
    return label;
}

TEST(Builder, UnknownClassesGoToTheFactoryThenToTheWindowAndBuildSilently) {
    // The class is registered with its C prefix and UI suffix, while the skin writes <fancylabel>;
    // the lookup has to bridge both the affixes and the case.
    CControlFactory::GetInstance()->RegistControl(QStringLiteral("CFancyLabelUI"), &MakeRegistered);
    Factory window(R"(<Window size="300,200"><VerticalLayout>
        <fancylabel name="fancy"/>
        <ms_9_dpi name="ms_9_dpi"/>
        <Option name="preset" selected="true"/>
      </VerticalLayout></Window>)");
    window.Open();
    // The window is asked last: fancylabel was settled by the factory and the built-in elements
    // never got this far.
    EXPECT_EQ(window.asked, QStringList{"ms_9_dpi"});
    EXPECT_EQ(window.Find("fancy")->GetText(), "from the factory");
    ASSERT_NE(window.Find("inner_option"), nullptr);
    EXPECT_TRUE(window.Get<COptionUI>("inner_option")->IsSelected());
    // Neither the option preset in the skin nor the one selected in DoInit may raise a
    // notification while the window is being built.
    EXPECT_TRUE(window.seen.empty());
    EXPECT_EQ(window.GetWidget()->size(), QSize(300, 200));
}

TEST(Builder, DefaultsApplyByClassAndElementAttributesWin) {
    // The default's value is in single quotes so that it can hold attributes in double quotes.
    // Both labels start from a height of 20, and b's own height of 40 replaces it.
    SkinWindow window(R"(<Window><Default name="Label" value='textcolor="#FF112233" height="20"'/>
        <VerticalLayout><Label name="a"/><Label name="b" height="40"/></VerticalLayout></Window>)");
    window.Open();
    EXPECT_EQ(window.Get<CLabelUI>("a")->GetTextColor(), 0xFF112233u);
    EXPECT_EQ(window.Find("a")->GetFixedHeight(), 20);
    EXPECT_EQ(window.Find("b")->GetFixedHeight(), 40);
}

// A skin file is read once, built as often as asked, and read again when it changes.
TEST(Builder, ASkinFileIsBuiltAgainFromItsTreeAndReadAgainWhenItChanges) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("row.xml"));
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this lambda. The
    // file is closed when the lambda ends, so the text is on disk before the next build.
    const auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // Gives the label's text on success and the builder's error otherwise, so one string shows
    // either outcome. A new builder is made for each call, so nothing carries over inside the
    // builder itself.
    const auto build = [&]() -> QString {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> row(builder.Create(path));
        return row ? row->GetText() : builder.GetLastError();
    };
    write(R"(<Label text="first"/>)");
    EXPECT_EQ(build(), QStringLiteral("first"));
    EXPECT_EQ(build(), QStringLiteral("first"));
    write(R"(<Label text="second one"/>)");
    EXPECT_EQ(build(), QStringLiteral("second one"));
    // A tree from the last good version must not cover up the error in the file as it is now.
    write(R"(<Label text="broken">)");
    EXPECT_TRUE(build().contains(QStringLiteral("line 1")));
    QFile::remove(path);
    EXPECT_TRUE(build().contains(QStringLiteral("cannot be opened")));
}

// The tree compiled beside a skin is taken only when it was made from the skin's own bytes.
TEST(Builder, ACompiledTreeIsUsedOnlyWhenItMatchesItsSkin) {
    QTemporaryDir folder;
    const QByteArray skin = R"(<Window size="10,20"><VerticalLayout name="v">
        <Label name="a" text="from the skin"/></VerticalLayout></Window>)";
    const QByteArray compiled = CompileSkin(skin);
    ASSERT_FALSE(compiled.isEmpty());
    EXPECT_TRUE(CompileSkin("<Window><Label></Window>").isEmpty())
        << "broken XML compiles to nothing";
    struct Case {
        const char* what;
        QByteArray beside;
    };
    // Only the first tree fits the skin. The other three must be passed over without an error, so
    // that the skin itself is built and the checks below hold for all four.
    const Case cases[] = {
        {"its own tree", compiled},
        {"a tree of another skin", CompileSkin(R"(<Label name="a" text="stale"/>)")},
        {"a damaged tree", compiled.left(compiled.size() / 2)},
        {"a tree with a string index out of range",
         [&] {
             // Changes one byte and keeps the length, so unlike the halved tree this one cannot be
             // recognised by its size.
             QByteArray bad = compiled;
             bad[bad.size() - 12] = char(0x7F);
             return bad;
         }()},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file name for each case, because a tree remembered from an earlier path would hide
        // what lies beside this one.
        const QString path = folder.filePath(QStringLiteral("skin%1.xml").arg(++n));
        for (const auto& [file, data] :
             {std::pair{path, skin}, {CompiledSkinPath(path), c.beside}}) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(data);
        }
        CPaintManagerUI pm;
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(builder.Create(path, {}, nullptr, &pm));
        ASSERT_TRUE(root) << c.what << ": " << builder.GetLastError().toStdString();
        ASSERT_EQ(root->GetName(), QStringLiteral("v")) << c.what;
        auto* container =
            static_cast<IContainerUI*>(root->GetInterface(QStringLiteral("IContainer")));
        ASSERT_EQ(container->GetCount(), 1) << c.what;
        // The stale tree would give a different text here, and its root is a label without the
        // name "v".
        EXPECT_EQ(container->GetItemAt(0)->GetText(), QStringLiteral("from the skin")) << c.what;
        // The size comes from the Window element and not from a control, so a compiled tree has to
        // carry the window's attributes too.
        EXPECT_EQ(pm.GetInitSize(), QSize(10, 20)) << c.what;
    }
}

TEST(NameIndex, FollowsAddRemoveAndRename) {
    SkinWindow window(
        R"(<Window><VerticalLayout name="root"><Label name="first"/></VerticalLayout></Window>)");
    window.Open();
    auto* root = window.Get<CVerticalLayoutUI>("root");
    auto* added = new CLabelUI;
    added->SetName(QStringLiteral("added"));
    // The name was set before the label had a window, so adding it is what must enter it in the
    // index.
    root->Add(added);
    EXPECT_EQ(window.Find("added"), added);
    // Renaming a control in the tree has to drop the old entry and add the new one; the two
    // lookups below check both halves.
    added->SetName(QStringLiteral("renamed"));
    EXPECT_EQ(window.Find("added"), nullptr);
    EXPECT_EQ(window.Find("renamed"), added);
    EXPECT_EQ(root->FindSubControl(QStringLiteral("renamed")), added);
    root->Remove(added);
    EXPECT_EQ(window.Find("renamed"), nullptr);
    // Removes the children but not the container itself, so "root" must still be found.
    root->RemoveAll();
    EXPECT_EQ(window.Find("first"), nullptr);
    EXPECT_EQ(window.Find("root"), root);
}

// The 200 by 100 window less insets of 10 leaves 180 by 80. Two gaps of 4 and the fixed 20 leave
// 52, so a and b get 26 each: a starts at 10 + 20 + 4 = 34 and b at 34 + 26 + 4 = 64. The floating
// control takes no share.
TEST(Layout, VerticalStacksFixedAndSharesTheRest) {
    SkinWindow window(
        R"(<Window size="200,100"><VerticalLayout inset="10,10,10,10" childpadding="4">
        <Control name="fixed" height="20"/><Control name="a"/><Control name="b"/>
        <Control name="float" float="true" pos="5,5,25,15"/></VerticalLayout></Window>)");
    window.Open(200, 100);
    window.GetPaintManager()->UpdateLayout();
    EXPECT_EQ(window.Find("fixed")->GetPos(), QRect(10, 10, 180, 20));
    EXPECT_EQ(window.Find("a")->GetPos(), QRect(10, 34, 180, 26));
    EXPECT_EQ(window.Find("b")->GetPos(), QRect(10, 64, 180, 26));
    // pos lists left, top, right and bottom, so 5,5,25,15 is a 20 by 10 rectangle; it also lies
    // outside the inset, which does not apply to it.
    EXPECT_EQ(window.Find("float")->GetPos(), QRect(5, 5, 20, 10));

    // An attribute set on a live control takes effect at the next layout.
    ASSERT_TRUE(window.Find("fixed")->SetAttribute("padding", "30,0,0,0"));
    window.GetPaintManager()->UpdateLayout();
    // The left padding of 30 moves the control from 10 to 40 and narrows it from 180 to 150.
    EXPECT_EQ(window.Find("fixed")->GetPos(), QRect(40, 10, 150, 20));
    // Padding takes four numbers; a single one is refused with false.
    EXPECT_FALSE(window.Find("fixed")->SetAttribute("padding", "30"));
}

TEST(Visibility, AControlIsVisibleOnlyWithAllItsAncestors) {
    SkinWindow window(R"(<Window><TabLayout name="tabs">
        <VerticalLayout name="page_0"><Button name="in_0"/></VerticalLayout>
        <VerticalLayout name="page_1"><Button name="in_1"/></VerticalLayout></TabLayout></Window>)");
    window.Open();
    // The first page is the one shown at the start, so its button is visible although nothing was
    // selected.
    EXPECT_TRUE(window.Find("in_0")->IsVisible());
    EXPECT_FALSE(window.Find("in_1")->IsVisible());
    window.Get<CTabLayoutUI>("tabs")->SelectItem(1);
    EXPECT_FALSE(window.Find("in_0")->IsVisible());
    EXPECT_TRUE(window.Find("in_1")->IsVisible());
    window.Find("tabs")->SetVisible(false);
    EXPECT_FALSE(window.Find("in_1")->IsVisible());
    // Hiding an ancestor leaves the button's own flag alone; only the combined answer of IsVisible
    // changes.
    EXPECT_TRUE(window.Find("in_1")->IsOwnVisible());
}

} // namespace
} // namespace velqor::dui::test
