/*
 * Fills a panel docked to the main window and reports what the user changes there. InitWindow
 * copies the startup, feedback, lowPower and lanId values into the controls; Notify turns later
 * clicks into messages posted to the main window. A language change also reloads the texts here,
 * before its message is posted.
 */
#include "ui/popups/AboutWnd.h"

#include "model/WindowMessages.h"
#include "platform/dui/Button.h"
#include "platform/dui/ResourceManager.h"
#include "ui/text/Languages.h"

namespace velqor {

namespace {
constexpr int kPanelWidth = 697;

struct Switch {
    const char* name;
    std::uint32_t message;
};
// The order must match the states array in InitWindow, which pairs values with these rows by
// index.
constexpr Switch kSwitches[] = {
    {"check_startup", WM_STARTUP_CHANGED},
    {"check_window_feedback", WM_FEEDBACK_CHANGED},
    {"check_low_power_feedback", WM_LOWPOWER_CHANGED},
};

QString LanguageOptionName(int id) {
    return QStringLiteral("option_lan_%1").arg(id);
}
} // namespace

CAboutWnd::CAboutWnd()
    : PopupWindow(QStringLiteral("AboutWnd"), QStringLiteral("about.xml"), true) {
    SetEscapeButton(QStringLiteral("btn_back"));
}

QString CAboutWnd::VersionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(VELQOR_VERSION_MAJOR)
        .arg(VELQOR_VERSION_MINOR)
        .arg(VELQOR_VERSION_PATCH)
        .arg(VELQOR_VERSION_TWEAK);
}

void CAboutWnd::InitWindow() {
    // Flush with the main window's right and top edges, as tall as it is.
    if (auto* main = dui::CWindowWnd::FromHWND(mainWindow)) {
        const QRect rc = main->GetWindowRect();
        // With the main window at x 100 and 1000 wide, the left edge is 100 + 1000 - 697 = 403.
        SetWindowPos(rc.x() + rc.width() - kPanelWidth, rc.y(), kPanelWidth, rc.height());
    }
    if (auto* option = Find<dui::COptionUI>(LanguageOptionName(lanId)))
        option->Selected(true, false);
    const int states[] = {startup, feedback, lowPower};
    // The bound comes from kSwitches, so a new row there also needs a value in states. A control
    // that the layout lacks is skipped.
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        if (auto* box = Find<dui::CCheckBoxUI>(QLatin1String(kSwitches[i].name)))
            box->SetCheck(states[i] != 0);
    }
    if (dui::CControlUI* version = m_pm.FindControl(QStringLiteral("version")))
        version->SetText(VersionText());
}

void CAboutWnd::Notify(dui::TNotifyUI& msg) {
    // A notification without a sender gets an empty name, which matches none of the controls
    // below.
    const QString& name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_CLICK)) {
        if (name == u"btn_back")
            Close(1);
        return;
    }
    if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_SELECTCHANGED)) {
        // Language ids start at 1, as in the names option_lan_1 and onwards.
        for (int id = 1; id <= kLanguageCount; ++id) {
            if (name != LanguageOptionName(id))
                continue;
            auto& resources = dui::CResourceManager::GetInstance();
            resources.LoadLanguage(LanguageFile(id));
            resources.ReloadText();
            m_pm.NeedUpdate();
            win::PostMessage(mainWindow, WM_LANGUAGE_CHANGED, static_cast<win::WPARAM>(id), 0);
        }
        return;
    }
    if (msg.sType == QLatin1String(dui::DUI_MSGTYPE_CHECKCLICK)) {
        for (const Switch& entry : kSwitches) {
            // The cast gives null for a missing sender or another kind of control, and nothing is
            // posted then.
            auto* box = dynamic_cast<dui::CCheckBoxUI*>(msg.pSender);
            if (box && name == QLatin1String(entry.name))
                win::PostMessage(mainWindow, entry.message, box->GetCheck() ? 1 : 0, 0);
        }
    }
}

} // namespace velqor
