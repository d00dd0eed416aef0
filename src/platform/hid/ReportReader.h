#pragma once

// Input reports of a hidraw node, read on a descriptor of its own so that a waiting read can be
// ended from another thread (hidapi's reads cannot be woken). Results follow hidapi: bytes read,
// 0 for none (or an interrupted wait), -1 for an error or a device that is gone.

#include <memory>
#include <span>
#include <string>

namespace velqor::hid {

class ReportReader {
public:
    // Null when the node cannot be opened.
    static std::unique_ptr<ReportReader> Open(const std::string& devnode);
    // Takes a descriptor opened for non-blocking reads of whole reports; null (and the
    // descriptor closed) when no wake-up event can be made.
    static std::unique_ptr<ReportReader> Adopt(int fd);
    ~ReportReader();
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;

    // timeoutMs: 0 returns at once, -1 waits until a report comes, the device fails or the
    // reader is interrupted.
    int Read(std::span<unsigned char> buffer, int timeoutMs);
    // Ends the waiting reads now; later reads no longer wait.
    void Interrupt();

private:
    ReportReader(int fd, int wakeFd);

    int fd_;
    int wakeFd_;
};

} // namespace velqor::hid
