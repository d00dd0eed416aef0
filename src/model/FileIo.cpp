#include "model/FileIo.h"

#include "model/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velqor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWritebackChunk = 1 << 20;

void LogErrno(const std::string& what, const std::filesystem::path& path) {
    Log(LogLevel::Error, what + " " + path.string() + ": " + std::strerror(errno));
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Repeats a read or write until all bytes moved; false on an error or an early end of file.
template <class Byte, class Transfer>
bool TransferAll(std::span<Byte> bytes, Transfer transfer) {
    while (!bytes.empty()) {
        const ssize_t moved = transfer(bytes.data(), bytes.size());
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(moved));
    }
    return true;
}

} // namespace

bool FileSink::Write(std::span<const std::uint8_t> bytes) {
    written_ += bytes.size();
    if (written_ - flushedUpTo_ >= kWritebackChunk) {
        // Start writing back what is complete, so that the final flush has less left to do.
        ::sync_file_range(fd_, static_cast<off_t>(flushedUpTo_),
                          static_cast<off_t>(written_ - bytes.size() - flushedUpTo_),
                          SYNC_FILE_RANGE_WRITE);
        flushedUpTo_ = written_ - bytes.size();
    }
    return TransferAll(bytes, [this](const std::uint8_t* data, std::size_t size) {
        return ::write(fd_, data, size);
    });
}

bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(FileSink&)>& content) {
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
    } else if (::fdatasync(fd) != 0) {
        LogErrno("cannot flush", temp);
        ok = false;
    }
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

bool FileSource::Open(const std::filesystem::path& path) {
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    return true;
}

void FileSource::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    size_ = 0;
}

bool FileSource::ReadExactly(std::span<std::uint8_t> bytes) {
    return TransferAll(
        bytes, [this](std::uint8_t* data, std::size_t size) { return ::read(fd_, data, size); });
}

bool EnsureFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        Log(LogLevel::Error, "cannot create the folder " + folder.string());
        return false;
    }
    return true;
}

bool KeepDamagedFile(const fs::path& path, bool copy) {
    std::error_code error;
    fs::path kept = path.string() + ".bad";
    for (int k = 1; fs::exists(fs::symlink_status(kept, error)); ++k) {
        kept = path.string() + ".bad." + std::to_string(k);
    }
    if (copy) {
        fs::copy_file(path, kept, error);
    } else {
        fs::rename(path, kept, error);
    }
    if (error) {
        Log(LogLevel::Error,
            "cannot keep " + path.string() + " as " + kept.string() + ": " + error.message());
        return false;
    }
    Log(LogLevel::Warning, "kept " + path.string() + " as " + kept.string());
    return true;
}

} // namespace velqor
