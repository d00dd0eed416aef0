/*
 * Waits for input reports with poll on two descriptors, the node and an eventfd that Interrupt
 * signals. Read loops over ReadAny, which fetches one report of whatever collection, until one
 * fits, the time is up or an error occurs. The reader owns both descriptors.
 */
#include "platform/hid/ReportReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace velqor::hid {

std::unique_ptr<ReportReader> ReportReader::Open(const std::string& devnode,
                                                 ReportLengths collection) {
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return Adopt(fd, std::move(collection));
}

// Owns fd from the call on, even when it fails.
std::unique_ptr<ReportReader> ReportReader::Adopt(int fd, ReportLengths collection) {
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReportReader>(new ReportReader(fd, wakeFd, std::move(collection)));
}

ReportReader::ReportReader(int fd, int wakeFd, ReportLengths collection)
    : fd_(fd)
    , wakeFd_(wakeFd)
    , collection_(std::move(collection)) {}

ReportReader::~ReportReader() {
    ::close(fd_);
    ::close(wakeFd_);
}

int ReportReader::Read(std::span<unsigned char> buffer, int timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeoutMs, 0));
    int wait = timeoutMs;
    for (;;) {
        const int n = ReadAny(buffer, wait);
        if (n <= 0 || collection_.TakesInput(buffer.first(static_cast<std::size_t>(n)))) {
            return n;
        }
        // Another collection's report: wait on for what is left of the time.
        if (timeoutMs > 0) {
            // Rounded up, so that 0.4 ms left still waits 1 ms. At 0, ReadAny no longer waits but
            // still fetches reports already queued.
            const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
            wait = static_cast<int>(std::max<decltype(left)>(left, 0));
        }
    }
}

int ReportReader::ReadAny(std::span<unsigned char> buffer, int timeoutMs) {
    if (timeoutMs != 0) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int ready = 0;
        do {
            ready = ::poll(fds, 2, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            return -1;
        }
        // A report that is ready is delivered even if the reader was interrupted.
        if ((fds[0].revents & POLLIN) == 0) {
            // Timed out or interrupted, unless the device has failed.
            return (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? -1 : 0;
        }
    }
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n < 0) {
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    }
    return n == 0 ? -1 : static_cast<int>(n); // end of file: the device is gone
}

void ReportReader::Interrupt() {
    // Nothing reads the eventfd, so its counter stays above zero and each later poll returns at
    // once.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

} // namespace velqor::hid
