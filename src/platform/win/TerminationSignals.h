#pragma once

// SIGTERM, SIGINT and SIGHUP taken through the event loop: the handler only notes the signal in
// a pipe, and the loop of the thread that called Watch runs the orderly end. Signals that come
// before Watch wait in the pipe.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace velqor::win {

class TerminationSignals : public QObject {
public:
    // Installs the handlers (one object per process); Installed() tells whether that worked.
    TerminationSignals();
    ~TerminationSignals() override;

    bool Installed() const { return readFd_ >= 0; }
    // From now on the loop calls onSignal with the signal's number, once for the first signal;
    // later ones are ignored.
    void Watch(std::function<void(int signal)> onSignal);

private:
    void Drain();

    int readFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> onSignal_;
    bool signalled_ = false;
};

} // namespace velqor::win
