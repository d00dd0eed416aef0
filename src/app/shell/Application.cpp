/*
 * Takes the process from its first object to its exit code: claim the single instance, load the
 * skin, install the device backends, make the window, run the message loop, then stop the
 * background work. A step that fails returns its own code, so each later step can count on the
 * earlier ones. The locals of RunApplication are destroyed in reverse order, which keeps the
 * backends installed until the window has gone.
 */
#include "app/shell/Application.h"

#include "app/shell/MainWnd.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/ResourceManager.h"
#include "platform/win/Folders.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/TerminationSignals.h"
#include "platform/win/Trace.h"
#include "ui/controls/ListView.h"
#include "ui/controls/SliderText.h"

#include <QApplication>
#include <cstring>

namespace velqor {

namespace {
enum ExitCode {
    kExitOk = 0,
    kExitAlreadyRunning = 1,
    kExitNoInstanceLock = 2,
    kExitNoSkin = 3,
    kExitNoWindow = 4,
};

// The length in bytes of the arguments as one command line.
int CommandLineLength(int argc, char* argv[]) {
    // Starts at 1 to leave out the program name and counts one space between arguments: "-a" and
    // "bc" give 2 + 1 + 2 = 5.
    int length = 0;
    for (int i = 1; i < argc; ++i)
        length += static_cast<int>(std::strlen(argv[i])) + (i > 1 ? 1 : 0);
    return length;
}
} // namespace

bool SetupSkin() {
    return SetupSkin(win::GetResourceDirectory());
}

bool SetupSkin(const QString& resourceDirectory) {
    auto& resources = dui::CResourceManager::GetInstance();
    resources.SetResourcePath(resourceDirectory);
    if (!resources.LoadResource(QStringLiteral("main.xml")))
        return false;
    auto* factory = dui::CControlFactory::GetInstance();
    factory->RegistControl(QStringLiteral("CListItemUI"), CreateListItemUI);
    factory->RegistControl(QStringLiteral("CListViewUI"), CreateListViewUI);
    factory->RegistControl(QStringLiteral("CSliderTextUI"), CreateSliderTextUI);
    return true;
}

bool StartMainWindow(CMainWnd& window, int argc, char* argv[]) {
    const int length = CommandLineLength(argc, argv);
    win::Trace("ilen = %d\r\n", length);
    if (!window.CreateMainWindow())
        return false;
    window.CenterWindow();
    if (length > 0)
        window.ShowWindow(false, true);
    return true;
}

int RunApplication(int argc, char* argv[], const DeviceBackendFactory& makeBackends) {
    QApplication app(argc, argv);
    // Hiding the window to the tray must not end the program; only the quit handler below does.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("velqor-studio"));
    // From here a SIGTERM, SIGINT or SIGHUP waits for the orderly end, even during start-up.
    win::TerminationSignals terminationSignals;

    win::SingleInstance instance;
    switch (instance.Claim()) {
    case win::SingleInstance::Start::AlreadyRunning:
        return kExitAlreadyRunning;
    case win::SingleInstance::Start::Failed:
        return kExitNoInstanceLock;
    case win::SingleInstance::Start::First:
        break;
    }
    if (!SetupSkin())
        return kExitNoSkin;
    // Declared before the window, so that an early return also destroys the window first and the
    // backends after it.
    InstalledDeviceBackends backends(makeBackends());

    auto mainWindow = std::make_unique<CMainWnd>();
    mainWindow->SetQuitHandler([] { QCoreApplication::exit(0); });
    if (!StartMainWindow(*mainWindow, argc, argv))
        return kExitNoWindow;
    // The handle exists only now, so the lock is claimed first and learns afterwards which window
    // to bring up.
    instance.SetActivationWindow(mainWindow->GetHWND());
    terminationSignals.Watch([&mainWindow](int) { mainWindow->Exit(); });
    const int result = dui::CPaintManagerUI::MessageLoop();
    mainWindow->StopBackgroundWork();
    mainWindow.reset();
    return result;
}

} // namespace velqor
