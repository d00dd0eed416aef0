// A program that claims the single instance: it prints "first" and waits to be activated
// (then prints "activated" and ends with 0), or ends with 1 when another instance runs.

#include "platform/win/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

class ActivationWindow : public velqor::win::MessageHandler {
public:
    velqor::win::LRESULT HandleWindowMessage(velqor::win::UINT message, velqor::win::WPARAM,
                                             velqor::win::LPARAM) override {
        if (message == velqor::win::WM_ACTIVATE_INSTANCE) {
            std::puts("activated");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return 0;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    velqor::win::SingleInstance instance;
    switch (instance.Claim()) {
    case velqor::win::SingleInstance::Start::AlreadyRunning:
        return 1;
    case velqor::win::SingleInstance::Start::Failed:
        return 2;
    case velqor::win::SingleInstance::Start::First:
        break;
    }
    ActivationWindow handler;
    const velqor::win::HWND window = velqor::win::RegisterWindow(&handler);
    instance.SetActivationWindow(window);
    std::puts("first");
    std::fflush(stdout);
    const int code = app.exec();
    velqor::win::UnregisterWindow(window);
    return code;
}
