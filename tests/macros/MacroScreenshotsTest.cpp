#include "macros/MacroPageFixture.h"

namespace velqor::test {
namespace {

QString Shot(const QString& name) {
    return QStringLiteral(VELQOR_TEST_OUTPUT_DIR "/") + name + QStringLiteral(".png");
}

// The macro page as a user sees it, for review: model 9 with a long macro open, model 11 with
// its random delays and an unsaved edit, in English, German and Russian.
TEST_F(MacroPageTest, Screenshots) {
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Russian, QLocale::Russia)}) {
        for (int n : {9, 11}) {
            model = n;
            std::vector<MacroActionXy> actions;
            for (int i = 0; i < 60; ++i) {
                actions.push_back(Key(static_cast<std::uint8_t>(0x04 + i % 26), ACTION_PRESS, 35));
                actions.push_back(
                    Key(static_cast<std::uint8_t>(0x04 + i % 26), ACTION_RELEASE, 120));
            }
            actions.push_back(Key(MACRO_BUTTON_LEFT, ACTION_PRESS, 12));
            actions.push_back(Move(-120, 45, 2500));
            StoreDirectory(u"Shooter", {{u"Reload and run", actions}, {u"Burst", {}}});
            QLocale::setDefault(locale);
            OpenMacroPage(n);
            OpenMacro(0, 0);
            ClickRow(Name("list_macro_action"), 4);
            // Model 11 with an unsaved edit: the bar with Save and Cancel.
            if (n == 11)
                ASSERT_TRUE(Click(Name("btn_move_up")));
            ASSERT_TRUE(dui::driver::GrabToPng(
                *window, Shot(QStringLiteral("macro_page_%1_%2")
                                  .arg(n)
                                  .arg(QLocale::languageToCode(locale.language())))));
            CloseWindow();
            UnplugMouse(n);
            QFile::remove(data.filePath(QStringLiteral("ms_%1/macro.data").arg(n)));
            QFile::remove(data.filePath(QStringLiteral("CONFIG.ini")));
        }
    }
}

} // namespace
} // namespace velqor::test
