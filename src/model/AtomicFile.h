#pragma once

// Whole-file writes that never leave a half-written file behind: the content goes to a temporary
// file in the same folder, is flushed to disk, and only then replaces the target.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace velqor {

class FileSink {
public:
    explicit FileSink(int fd)
        : fd_(fd) {}
    // Appends the bytes; false when the write failed.
    bool Write(std::span<const std::uint8_t> bytes);

private:
    int fd_;
};

// Writes the target through a temporary file. content returns false to abandon the write. On any
// failure the target keeps its old contents, the temporary file is removed and false returned.
bool WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<bool(FileSink&)>& content);
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

} // namespace velqor
