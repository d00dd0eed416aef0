#pragma once

// File access for the record files. Writes never leave a half-written file behind: the content
// goes to a temporary file "<name>.XXXXXX" in the same folder, is flushed to disk, and only then
// replaces the target (a symbolic link in its place is replaced, not followed). Reads take
// regular files only and never wait on a FIFO or a device.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <sys/types.h>

namespace velqor {

class FileSink {
public:
    explicit FileSink(int fd)
        : fd_(fd) {}
    // Appends the bytes; false when the write failed.
    bool Write(std::span<const std::uint8_t> bytes);
    // Appends count zero bytes, as a hole where the file system has them.
    bool WriteZeros(std::size_t count);
    std::size_t Size() const { return written_; }

private:
    int fd_;
    std::size_t written_ = 0;
    std::size_t flushedUpTo_ = 0;
};

// Writes the target through a temporary file made with mode, less the umask. content returns
// false to abandon the write. On any failure the target keeps its old contents, the temporary
// file is removed and false returned.
bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(FileSink&)>& content, mode_t mode = 0666);
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         mode_t mode = 0666);

// Removes the temporary files of saves of target that an earlier process left: regular files
// named as WriteFileAtomically names them, last changed before this process started. The count
// removed.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& target);

// Told of every failed save of a data file, on the thread that saved; the shell tells the user.
using SaveFailureSink = std::function<void(const std::filesystem::path& file)>;
void SetSaveFailureSink(SaveFailureSink sink);
void ReportSaveFailure(const std::filesystem::path& file);

// Makes the folder (and its parents) when missing; false (logged) when it cannot be made.
bool EnsureFolder(const std::filesystem::path& folder);

// Keeps a damaged file beside itself as "<name>.bad" (numbered when that exists already), by
// moving it or, with copy set, by copying it. False when nothing could be kept.
bool KeepDamagedFile(const std::filesystem::path& path, bool copy);

// One state of one file: the same file, unchanged since, has the same stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a path names, following symbolic links; none when it has none.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// Sequential reads of one regular file.
class FileSource {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() { Close(); }

    // False when the file cannot be opened or is not a regular file (a FIFO or a device is
    // refused without waiting on it); a symbolic link to a regular file is followed.
    bool Open(const std::filesystem::path& path);
    void Close();
    std::size_t Size() const { return size_; }
    // The opened file's stamp, taken when it was opened.
    const FileStamp& Stamp() const { return stamp_; }
    // Fills the bytes from the current position; false on an error or an early end.
    bool ReadExactly(std::span<std::uint8_t> bytes);
    // Fills the bytes from the offset, leaving the position; safe from several threads at once.
    bool ReadExactlyAt(std::size_t offset, std::span<std::uint8_t> bytes) const;

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    FileStamp stamp_;
};

// Reads all of a regular file (as FileSource::Open takes it) into bytes, a container of bytes
// with resize() and data(); false when it cannot be read.
template <class Bytes>
bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes) {
    FileSource source;
    if (!source.Open(path)) {
        return false;
    }
    bytes.resize(source.Size());
    return source.ReadExactly(
        std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), source.Size()));
}

} // namespace velqor
