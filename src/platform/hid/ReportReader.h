#pragma once

// Input reports of a hidraw node, read on a descriptor of its own so that a waiting read can be
// ended from another thread (hidapi's reads cannot be woken). Results follow hidapi: bytes read,
// 0 for none (or an interrupted wait), -1 for an error or a device that is gone. A reader for one
// collection of a node passes on only that collection's input reports, as a Windows collection
// handle does.

#include "platform/hid/ReportLengths.h"

#include <memory>
#include <span>
#include <string>

namespace velqor::hid {

class ReportReader {
public:
    // Null when the node cannot be opened.
    static std::unique_ptr<ReportReader> Open(const std::string& devnode,
                                              ReportLengths collection = {});
    // Takes a descriptor opened for non-blocking reads of whole reports; null (and the
    // descriptor closed) when no wake-up event can be made.
    static std::unique_ptr<ReportReader> Adopt(int fd, ReportLengths collection = {});
    ~ReportReader();
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;

    // timeoutMs: 0 returns at once, -1 waits until a report of the collection comes, the device
    // fails or the reader is interrupted. Reports of other collections are dropped.
    int Read(std::span<unsigned char> buffer, int timeoutMs);
    // Ends the waiting reads now; later reads no longer wait.
    void Interrupt();

private:
    ReportReader(int fd, int wakeFd, ReportLengths collection);
    int ReadAny(std::span<unsigned char> buffer, int timeoutMs);

    int fd_;
    int wakeFd_;
    const ReportLengths collection_;
};

} // namespace velqor::hid
