/*
 * Replaces files as a whole and reads them back as a whole. WriteFileAtomically owns the
 * descriptor and lends it to the content callback through a FileSink, which never closes it.
 * Flush, close and rename follow in that order, and a failure skips the remaining steps up to the
 * removal of the temporary file.
 */
#include "model/AtomicFile.h"

#include "model/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velqor {
namespace {

void LogErrno(const std::string& what, const std::filesystem::path& path) {
    Log(LogLevel::Error, what + " " + path.string() + ": " + std::strerror(errno));
}

// A rename survives a power loss once the folder itself is flushed. Failure is ignored, as the
// target has already been replaced by then. A bare file name has an empty parent, hence ".".
void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool FileSink::Write(std::span<const std::uint8_t> bytes) {
    // write may take fewer bytes than offered: if 4 of 10 go out, the loop continues with the
    // other 6. An empty span succeeds without a call.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(FileSink&)>& content) {
    // The suffix keeps the file in the target's folder, because rename cannot cross file systems.
    // mkostemp overwrites the X's in place, so temp then holds the real name.
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        LogErrno("cannot create a temporary file for", target);
        return false;
    }
    ::fchmod(fd, 0644);
    FileSink sink(fd);
    bool ok = content(sink);
    if (!ok) {
        LogErrno("cannot write", temp);
    } else if (::fsync(fd) != 0) {
        LogErrno("cannot flush", temp);
        ok = false;
    }
    // Closes on every path, but logs only if nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        LogErrno("cannot close", temp);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        LogErrno("cannot replace", target);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    return WriteFileAtomically(target, [bytes](FileSink& sink) { return sink.Write(bytes); });
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The size is taken once, so bytes appended during the read are left out.
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                ok = false;
            } else if (got == 0) {
                bytes.resize(done); // the file shrank while we read it
                break;
            } else {
                done += static_cast<std::size_t>(got);
            }
        }
    }
    ::close(fd);
    return ok;
}

} // namespace velqor
