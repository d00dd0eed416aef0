#include "pages/PageFixture.h"

namespace velqor::test {
namespace {

QString Shot(const QString& name) {
    return QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png");
}

// The device pages as a user sees them, for review.
TEST_F(PageTest, Screenshots) {
    for (int n : {2, 9, 11}) {
        OpenPage(n);
        Page().ShowBatteryLevel(76);
        ASSERT_TRUE(dui::driver::GrabToPng(*window, Shot(QStringLiteral("page_%1").arg(n))));
        RunSteps(EnterName(QStringLiteral("Shooter")));
        ClickInPanel(Name("btn_add_profile"));
        chosenFile = QStringLiteral("/usr/bin/env");
        ClickInPanel(Name("btn_add_profile_exe_1"));
        ASSERT_TRUE(
            dui::driver::GrabToPng(*window, Shot(QStringLiteral("page_%1_profiles").arg(n))));
        CloseWindow();
        UnplugMouse(n);
    }
}

} // namespace
} // namespace velqor::test
