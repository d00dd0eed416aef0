/*
 * Turns termination signals into one call from the event loop. The constructor opens a pipe and
 * installs NoteSignal, which writes the signal's number as a byte; Watch puts a notifier on the
 * read end, and Drain empties the pipe and calls onSignal_. The write end is a global because a
 * signal handler gets no object to work on.
 */
#include "platform/win/TerminationSignals.h"

#include "platform/win/Trace.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velqor::win {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> writeFd{-1};
std::array<struct sigaction, kSignals.size()> previous{};

// May interrupt code at any point, so it does no more than an atomic load and a write, and
// restores errno for the interrupted code. The pipe does not block, so a full one drops the byte
// instead of hanging.
void NoteSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    const int fd = writeFd.load();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals() {
    int fds[2];
    if (writeFd.load() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcPlatform) << "cannot take the termination signals";
        return;
    }
    readFd_ = fds[0];
    // Stored before the handlers are installed, so the first signal already finds the pipe.
    writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (readFd_ < 0) {
        return;
    }
    // The old handlers return before the pipe is closed, so later signals no longer go to
    // NoteSignal.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    notifier_.reset();
    ::close(writeFd.exchange(-1));
    ::close(readFd_);
}

void TerminationSignals::Watch(std::function<void(int)> onSignal) {
    if (readFd_ < 0) {
        return;
    }
    onSignal_ = std::move(onSignal);
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    // Level-triggered: a signal that came before fires as soon as the loop runs.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

void TerminationSignals::Drain() {
    unsigned char byte = 0;
    int first = 0;
    // Reads until the pipe is empty even when the signal will be ignored; a leftover byte would
    // make the notifier fire again and again.
    while (::read(readFd_, &byte, 1) == 1) {
        first = first != 0 ? first : byte;
    }
    if (first == 0 || std::exchange(signalled_, true)) {
        return;
    }
    qCInfo(lcPlatform) << "signal" << first << ": ending";
    if (onSignal_) {
        onSignal_(first);
    }
}

} // namespace velqor::win
