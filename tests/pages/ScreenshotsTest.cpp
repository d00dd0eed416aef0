#include "pages/PageFixture.h"
#include "ui/text/Languages.h"

namespace velqor::test {
namespace {

QString Shot(const QString& name) {
    return QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png");
}

// The device pages as a user sees them, for review: each tab of models 2, 9 and 11 and the
// profile panel, in English, German, Russian and Japanese.
class ScreenshotTest : public PageTest, public testing::WithParamInterface<int> {};

TEST_P(ScreenshotTest, Pages) {
    const QString language =
        LanguageFile(GetParam()).section(QLatin1Char('/'), 1).section('.', 0, 0);
    for (int n : {2, 9, 11}) {
        OpenPage(n);
        window->SwitchLanguage(GetParam());
        Page().ShowBatteryLevel(76);
        auto* tab = Get<dui::CTabLayoutUI>(Name("tab"));
        ASSERT_NE(tab, nullptr);
        for (int i = 0; i < tab->GetCount(); ++i) {
            tab->SelectItem(i);
            QCoreApplication::processEvents();
            ASSERT_TRUE(
                dui::driver::GrabToPng(*window, Shot(QStringLiteral("%1_page_%2_%3")
                                                         .arg(language)
                                                         .arg(n)
                                                         .arg(tab->GetItemAt(i)->GetName()))));
        }
        RunSteps(EnterName(QStringLiteral("Shooter")));
        ClickInPanel(Name("btn_add_profile"));
        chosenFile = QStringLiteral("/usr/bin/env");
        ClickInPanel(Name("btn_add_profile_exe_1"));
        ASSERT_TRUE(dui::driver::GrabToPng(
            *window, Shot(QStringLiteral("%1_page_%2_profiles").arg(language).arg(n))));
        window->Page(n).SetAnyLinkUp(false);
        window.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, testing::Values(2, 5, 4, 10));

} // namespace
} // namespace velqor::test
