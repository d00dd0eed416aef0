#pragma once

// A device page of the running shell, driven through its controls and dialogs, on a data
// folder that outlives restarts of the main window.

#include "app/shell/ShellFixture.h"
#include "pages/PageHost.h"
#include "platform/dui/Container.h"
#include "platform/dui/Menu.h"
#include "platform/dui/ResourceManager.h"
#include "ui/popups/FileDialogs.h"

#include <QFile>
#include <QStringList>
#include <functional>
#include <vector>

namespace velqor::test {

class PageTest : public ShellTest {
protected:
    PageTest() {
        SetFileChooser([this](const FileDialogRequest& request) {
            lastRequest = request;
            return chosenFile;
        });
    }
    ~PageTest() override { SetFileChooser(nullptr); }

    // With a mouse on the cable the page is reached from the device list, where the mouse
    // shows; without one, the page's tab is opened directly.
    PageHost& OpenPage(int number = 9) {
        model = number;
        if (connected)
            PlugMouse(number);
        Open();
        QCoreApplication::processEvents();
        dui::driver::Layout(Manager());
        if (connected) {
            EXPECT_TRUE(dui::driver::Click(Manager(), QStringLiteral("btn_device_%1").arg(number)));
        } else if (auto* tabs = Get<dui::CTabLayoutUI>(QStringLiteral("device_tab_switch"))) {
            tabs->SelectItem(number + 1);
        }
        return Page();
    }
    PageHost& Page() { return window->Page(model); }
    // Ends the program's window (its device threads finish their requests) and starts anew.
    PageHost& Restart() {
        CloseWindow();
        return OpenPage(model);
    }
    QString Name(const char* suffix) const {
        return QStringLiteral("ms_%1_%2").arg(model).arg(QLatin1String(suffix));
    }
    dui::CControlUI* Control(const char* suffix) { return Find(Name(suffix)); }
    dui::CControlUI* Control(const QString& suffix) {
        return Find(QStringLiteral("ms_%1_").arg(model) + suffix);
    }
    bool Click(const QString& name) {
        dui::driver::Layout(Manager());
        return dui::driver::Click(Manager(), name);
    }
    // A control of the profile panel, which opens first when it is closed.
    bool ClickInPanel(const QString& name) {
        if (!Control("ver_profile")->IsVisible())
            Click(Name("btn_profile"));
        return Click(name);
    }
    void Menu(const char* item) {
        auto* record = new dui::MenuCmd;
        record->szName = Name(item);
        Post(dui::WM_MENU_COMMAND, reinterpret_cast<win::WPARAM>(record));
    }

    QStringList Names() {
        QStringList names;
        for (int i = 0; i < Page().ProfileCount(); ++i) {
            const auto record = Page().ProfileCopy(i);
            names << QString(reinterpret_cast<const QChar*>(record->Name().data()),
                             static_cast<qsizetype>(record->Name().size()));
        }
        return names;
    }
    QByteArray StoredProfiles() const {
        QFile file(data.filePath(QStringLiteral("ms_%1/pro.data").arg(model)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString Text(const char* key) {
        return dui::CResourceManager::GetInstance().GetText(QLatin1String(key));
    }

    // One step of a dialog script: waits until a shown dialog has the control, then acts on it.
public:
    struct Step {
        QString waitFor;
        std::function<void(dui::CPaintManagerUI&)> act;
    };
    // Each step waits for its dialog, and for any warning box before it to close; the next
    // step is armed before the action, which may run a modal loop of its own.
    static void RunSteps(std::vector<Step> steps, std::size_t at = 0, int tries = 500) {
        if (at >= steps.size())
            return;
        QTimer::singleShot(0, [steps = std::move(steps), at, tries]() mutable {
            const QString warning = QStringLiteral("warning");
            dui::CPaintManagerUI* dialog = DialogWith(steps[at].waitFor);
            if (steps[at].waitFor != warning && DialogWith(warning))
                dialog = nullptr;
            if (!dialog) {
                if (tries > 0)
                    RunSteps(std::move(steps), at, tries - 1);
                return;
            }
            const auto act = steps[at].act;
            RunSteps(std::move(steps), at + 1);
            act(*dialog);
        });
    }
    static Step Press(const char* button, const char* waitFor = nullptr) {
        const QString name = QLatin1String(button);
        return {waitFor ? QLatin1String(waitFor) : name,
                [name](dui::CPaintManagerUI& pm) { dui::driver::Click(pm, name); }};
    }
    static Step TypeName(const QString& text) {
        return {QStringLiteral("edit_name"), [text](dui::CPaintManagerUI& pm) {
                    pm.FindControl(QStringLiteral("edit_name"))->SetText(QString());
                    dui::driver::Type(pm, QStringLiteral("edit_name"), text);
                }};
    }
    // The name dialog answered with a name and OK.
    static std::vector<Step> EnterName(const QString& text) {
        return {TypeName(text), Press("btn_ok", "edit_name")};
    }
    // The warning box: its message is kept, then it is closed with OK.
    static Step Warning(QString* message) {
        return {QStringLiteral("warning"), [message](dui::CPaintManagerUI& pm) {
                    *message = pm.FindControl(QStringLiteral("warning"))->GetText();
                    dui::driver::Click(pm, QStringLiteral("btn_ok"));
                }};
    }

    int model = 9;
    bool connected = true;
    QString chosenFile;
    FileDialogRequest lastRequest;
};

} // namespace velqor::test
