#include "platform/hid/ReportReader.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velqor::hid {

std::unique_ptr<ReportReader> ReportReader::Open(const std::string& devnode) {
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return Adopt(fd);
}

std::unique_ptr<ReportReader> ReportReader::Adopt(int fd) {
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReportReader>(new ReportReader(fd, wakeFd));
}

ReportReader::ReportReader(int fd, int wakeFd)
    : fd_(fd)
    , wakeFd_(wakeFd) {}

ReportReader::~ReportReader() {
    ::close(fd_);
    ::close(wakeFd_);
}

int ReportReader::Read(std::span<unsigned char> buffer, int timeoutMs) {
    if (timeoutMs != 0) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int ready = 0;
        do {
            ready = ::poll(fds, 2, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            return -1;
        }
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
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

} // namespace velqor::hid
