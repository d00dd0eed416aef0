/*
 * Saves files through a temporary sibling, cleans up siblings left by interrupted saves, and reads
 * regular files with a stamp of their state. FileSink counts what the content callback produces,
 * and WriteFileAtomically uses that count to fix the final length before flushing and renaming.
 * CreateTemporary and IsTemporaryName must agree on the naming scheme, since the cleanup finds
 * files by name and age. StampOf and FileSource build stamps the same way, so theirs can be
 * compared. One mutex guards the process-wide sink for save failures.
 */
#include "model/FileIo.h"

#include "model/Log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velqor {

namespace fs = std::filesystem;

namespace {

// Bytes gathered, 1 MiB, before FileSink::Write starts another round of write-back.
constexpr std::size_t kWritebackChunk = 1 << 20;
constexpr std::string_view kTempLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Used for both making and recognising names; after a change, leftovers with the old length are no
// longer found.
constexpr std::size_t kTempSuffixLength = 6;
constexpr int kTempAttempts = 100;

// The coarse clock is the one file times are taken from, so every file this process makes is
// at least as new as this.
timespec CoarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Files changed at or after this moment may belong to a save still running in this process, so the
// cleanup spares them.
const timespec processStart = CoarseNow();

std::mutex saveFailureMutex;
SaveFailureSink saveFailureSink;

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// "<name>." followed by six letters or digits, as CreateTemporary names them.
bool IsTemporaryName(std::string_view name, std::string_view target) {
    // The length test comes first and keeps the index of the dot in range. For "a.dat" a match has
    // 5 + 1 + 6 = 12 characters.
    if (name.size() != target.size() + 1 + kTempSuffixLength || !name.starts_with(target) ||
        name[target.size()] != '.') {
        return false;
    }
    // "a.dat.bad.10" from KeepDamagedFile also has 12 characters, but the dot within "bad.10"
    // rules it out.
    const std::string_view suffix = name.substr(target.size() + 1);
    return suffix.find_first_not_of(kTempLetters) == std::string_view::npos;
}

// Creates "<target>.XXXXXX" exclusively; the kernel applies the umask to mode.
int CreateTemporary(const std::filesystem::path& target, mode_t mode, std::string& temp) {
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> letter(0, kTempLetters.size() - 1);
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = target.string() + '.';
        for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
            temp += kTempLetters[letter(random)];
        }
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        // Only a name already taken is worth another try. Other errors return at once with errno
        // intact for the caller's log.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void LogErrno(const std::string& what, const std::filesystem::path& path) {
    Log(LogLevel::Error, what + " " + path.string() + ": " + std::strerror(errno));
}

// Makes the rename itself durable, which flushing the file's data does not do. This is best
// effort, because the new file is already in place.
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
    // Each partial transfer shortens the span from the front. A transfer that works by offset has
    // to advance that offset itself, as ReadExactlyAt does.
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

// Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2'000'000'005.
FileStamp StampFrom(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

} // namespace

bool FileSink::Write(std::span<const std::uint8_t> bytes) {
    // Counted before the write, so the bytes of this call are subtracted again below. With 700,000
    // bytes written earlier and 400,000 now, the total passes 1,048,576; write-back starts for the
    // first 700,000 and flushedUpTo_ moves there. It is merely a head start: durability comes from
    // the flush in WriteFileAtomically.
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

bool FileSink::WriteZeros(std::size_t count) {
    // Seeking past the end writes nothing; a later write turns the gap into zeros. At the end of
    // the file nothing follows, so the length depends on written_ and the ftruncate in
    // WriteFileAtomically.
    if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0)
        return false;
    written_ += count;
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(FileSink&)>& content, mode_t mode) {
    std::string temp;
    const int fd = CreateTemporary(target, mode, temp);
    if (fd < 0) {
        LogErrno("cannot create a temporary file for", target);
        return false;
    }
    FileSink sink(fd);
    // A file that ends in zeros written as a hole still has its whole length.
    bool ok = content(sink) && ::ftruncate(fd, static_cast<off_t>(sink.Size())) == 0;
    // From here ok carries the first failure down: later steps neither log nor rename, and the
    // temporary file is unlinked at the end.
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

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
    return WriteFileAtomically(
        target, [bytes](FileSink& sink) { return sink.Write(bytes); }, mode);
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = target.filename().string();
    std::error_code error;
    std::size_t removed = 0;
    // A folder that cannot be opened yields an empty iteration, so the result is 0.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string entryName = entry.path().filename().string();
        struct stat info {};
        // The name is tested first to spare a system call for unrelated entries. lstat looks at
        // the entry itself, so a symbolic link with a matching name is not a regular file and
        // stays.
        if (!IsTemporaryName(entryName, name) || ::lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || !Before(info.st_mtim, processStart)) {
            continue;
        }
        if (::unlink(entry.path().c_str()) == 0) {
            ++removed;
        } else {
            LogErrno("cannot remove the stale temporary file", entry.path());
        }
    }
    if (removed != 0) {
        Log(LogLevel::Warning, "removed " + std::to_string(removed) +
                                   " temporary file(s) of interrupted saves of " + target.string());
    }
    return removed;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return StampFrom(info);
}

bool FileSource::Open(const std::filesystem::path& path) {
    Close();
    // A FIFO or a device is never opened; the descriptor's own check below closes the race
    // with a file swapped in meanwhile, and O_NONBLOCK keeps even that open from waiting.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    // Checks the object actually opened, since the path may name something else by now.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    // Fixed at opening. ReadWholeFile asks for exactly this many bytes, so it fails if the file
    // has shrunk and omits what was appended.
    size_ = static_cast<std::size_t>(info.st_size);
    stamp_ = StampFrom(info);
    return true;
}

void FileSource::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    // Forgetting the number makes a second Close harmless; otherwise it could close an unrelated
    // file that was given the same descriptor.
    fd_ = -1;
    size_ = 0;
    stamp_ = {};
}

bool FileSource::ReadExactly(std::span<std::uint8_t> bytes) {
    return TransferAll(
        bytes, [this](std::uint8_t* data, std::size_t size) { return ::read(fd_, data, size); });
}

bool FileSource::ReadExactlyAt(std::size_t offset, std::span<std::uint8_t> bytes) const {
    // pread leaves the file position alone. offset is this call's own copy, captured by reference
    // so that it moves with the span: 60 of 100 bytes read at 4096 leave 40 to read at 4156.
    return TransferAll(bytes, [this, &offset](std::uint8_t* data, std::size_t size) {
        const ssize_t moved = ::pread(fd_, data, size, static_cast<off_t>(offset));
        if (moved > 0)
            offset += static_cast<std::size_t>(moved);
        return moved;
    });
}

void SetSaveFailureSink(SaveFailureSink sink) {
    std::lock_guard guard(saveFailureMutex);
    saveFailureSink = std::move(sink);
}

void ReportSaveFailure(const fs::path& file) {
    // The sink runs with the mutex held, so it must not call ReportSaveFailure or
    // SetSaveFailureSink, which would lock it again. In return, a replaced sink is no longer
    // running once SetSaveFailureSink returns.
    std::lock_guard guard(saveFailureMutex);
    if (saveFailureSink) {
        saveFailureSink(file);
    }
}

bool EnsureFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    fs::create_directories(folder, error);
    // Looks again instead of using the return value, which is also false when the folder already
    // exists, perhaps made by another process meanwhile.
    if (error || !fs::is_directory(folder, error)) {
        Log(LogLevel::Error, "cannot create the folder " + folder.string());
        return false;
    }
    return true;
}

bool KeepDamagedFile(const fs::path& path, bool copy) {
    std::error_code error;
    fs::path kept = path.string() + ".bad";
    // symlink_status does not follow links, so even a dangling link counts as taken. With ".bad"
    // and ".bad.1" present, the loop ends at ".bad.2".
    for (int k = 1; fs::exists(fs::symlink_status(kept, error)); ++k) {
        kept = path.string() + ".bad." + std::to_string(k);
    }
    // A copy leaves the original in place, while a move frees its name for a new file.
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
