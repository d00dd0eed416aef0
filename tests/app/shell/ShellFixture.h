#pragma once

// The shell as the program runs it, with its own data and configuration folders, the English
// locale, a virtual clock and emulated mice on the cable.

#include "app/shell/Application.h"
#include "app/shell/MainWnd.h"
#include "emulator/EmulatedCableMouse.h"
#include "emulator/FakeHidBackend.h"
#include "platform/dui/Control.h"
#include "platform/dui/HostWidget.h"
#include "platform/dui/UiDriver.h"
#include "platform/win/VirtualClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace velqor::test {

class ShellTest : public testing::Test {
protected:
    ShellTest() {
        qputenv("VELQOR_DATA_DIR", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_TRUE(SetupSkin(QStringLiteral(VELQOR_BUILT_RES_DIR)));
        win::SetClock(&clock);
    }
    ~ShellTest() override {
        CloseWindow();
        win::SetClock(nullptr);
    }

    // A mouse of the model on the cable: its link comes up when the window starts, or at its
    // arrival when the window runs.
    emulator::EmulatedCableMouse& PlugMouse(int number) {
        auto& mouse = mice[number];
        if (!mouse) {
            mouse = std::make_unique<emulator::EmulatedCableMouse>(hid, Model(number),
                                                                   "1-" + std::to_string(number));
        }
        if (!mouse->Plugged())
            mouse->Plug();
        return *mouse;
    }
    void UnplugMouse(int number) {
        if (auto found = mice.find(number); found != mice.end())
            found->second->Unplug();
        QCoreApplication::processEvents();
    }
    // Moves virtual time on until the device threads have done what they were asked.
    void FinishRequests(int ms = 10000) {
        Advance(ms);
        clock.Settle();
        QCoreApplication::processEvents();
    }
    // What the mouse took while act ran and the device threads finished their work.
    std::vector<std::vector<std::uint8_t>> TakenWhile(emulator::EmulatedCableMouse& mouse,
                                                      const std::function<void()>& act) {
        mouse.ClearLog();
        act();
        FinishRequests();
        return mouse.TakenReports();
    }
    // Ends the window as the program does, once its device threads are idle.
    void CloseWindow() {
        if (window)
            FinishRequests();
        window.reset();
        QCoreApplication::processEvents();
    }

    CMainWnd& Open(bool show = true) {
        window = std::make_unique<CMainWnd>();
        EXPECT_NE(window->CreateMainWindow(), nullptr);
        if (!show)
            window->ShowWindow(false);
        QCoreApplication::processEvents();
        dui::driver::Layout(Manager());
        return *window;
    }
    dui::CPaintManagerUI& Manager() { return *window->GetPaintManager(); }
    dui::CControlUI* Find(const QString& name) { return Manager().FindControl(name); }
    template <class T>
    T* Get(const QString& name) {
        return dynamic_cast<T*>(Find(name));
    }
    void Post(win::UINT message, win::WPARAM wParam = 0, win::LPARAM lParam = 0) {
        win::PostMessage(window->GetHWND(), message, wParam, lParam);
        QCoreApplication::processEvents();
    }
    void Advance(int ms) {
        clock.Advance(ms);
        QCoreApplication::processEvents();
    }
    // Runs body inside the modal loop that the next ShowModal starts.
    static void InModal(std::function<void()> body) {
        QTimer::singleShot(0, [body = std::move(body)] { body(); });
    }
    // The paint manager, laid out, of the shown dialog that has the control; null when none.
    static dui::CPaintManagerUI* DialogWith(const QString& control) {
        if (auto* modal = dynamic_cast<dui::DuiHostWidget*>(QApplication::activeModalWidget());
            modal && modal->Manager()->FindControl(control)) {
            dui::driver::Layout(*modal->Manager());
            return modal->Manager();
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* host = dynamic_cast<dui::DuiHostWidget*>(widget);
            if (host && host->isVisible() && host->Manager()->FindControl(control)) {
                dui::driver::Layout(*host->Manager());
                return host->Manager();
            }
        }
        return nullptr;
    }
    // Clicks a button of the dialog that shows next, once it is shown.
    static void AnswerModal(const QString& button, int tries = 100) {
        QTimer::singleShot(0, [button, tries] {
            if (dui::CPaintManagerUI* dialog = DialogWith(button))
                dui::driver::Click(*dialog, button);
            else if (tries > 0)
                AnswerModal(button, tries - 1);
        });
    }
    QString ConfigText() const {
        QFile file(data.filePath(QStringLiteral("CONFIG.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    win::VirtualClock clock;
    std::shared_ptr<emulator::FakeHidBackend> hid = std::make_shared<emulator::FakeHidBackend>();
    emulator::ScopedBackend scopedBackend{hid};
    std::map<int, std::unique_ptr<emulator::EmulatedCableMouse>> mice;
    QTemporaryDir data;
    QTemporaryDir config;
    std::unique_ptr<CMainWnd> window;
};

} // namespace velqor::test
