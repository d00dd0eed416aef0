#pragma once

// One running instance per user: a lock in the user's runtime folder and a user-only local
// socket beside it. A later start asks the running one to activate and then ends. The running
// one serves a few clients at once and closes any that has not asked within 2 s; the rest wait
// in the socket's queue.

#include "platform/win/Messages.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace velqor::win {

// Posted to the activation window when another start asks; wParam and lParam are 0.
inline constexpr UINT WM_ACTIVATE_INSTANCE = WM_USER + 0x101;

// $XDG_RUNTIME_DIR when it is the user's own folder with mode 0700, else a folder of that kind
// made in the temporary folder; empty when neither can be had. Ends in "/".
QString GetRuntimeDirectory();

class SingleInstance : public QObject {
public:
    enum class Start {
        First,          // this is the running instance now
        AlreadyRunning, // another runs; it was asked to activate (the caller exits with 1)
        Failed,         // no safe place for the lock
    };

    SingleInstance();
    ~SingleInstance() override;

    Start Claim();
    void SetActivationWindow(HWND window) { activationWindow_ = window; }

private:
    void Accept();
    void Read(QLocalSocket* socket);
    void Forget(QLocalSocket* socket);

    QSet<QLocalSocket*> clients_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    HWND activationWindow_ = nullptr;
};

} // namespace velqor::win
