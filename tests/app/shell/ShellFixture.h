#pragma once

// The shell as the program runs it, with its own data and configuration folders, the English
// locale and a virtual clock.

#include "app/shell/Application.h"
#include "app/shell/MainWnd.h"
#include "platform/dui/Control.h"
#include "platform/dui/UiDriver.h"
#include "platform/win/VirtualClock.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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
        window.reset();
        QCoreApplication::processEvents();
        win::SetClock(nullptr);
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
    QString ConfigText() const {
        QFile file(data.filePath(QStringLiteral("CONFIG.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    win::VirtualClock clock;
    QTemporaryDir data;
    QTemporaryDir config;
    std::unique_ptr<CMainWnd> window;
};

} // namespace velqor::test
