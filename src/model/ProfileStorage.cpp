/*
 * Reads, repairs and writes the "pro.data" file of a model, which is a fixed-size header followed
 * by equally sized profile records. A load goes through LoadProfileData, which takes a still valid
 * earlier read or calls ReadProfileFile, then either moves the result to the caller or starts over
 * with one default profile. ReadProfileFile only gathers findings; keeping a damaged file and
 * writing a new one are left to LoadProfileData. The header keeps just the current index until a
 * reserved byte is non-zero or someone asks for the bytes, and writes the same number of bytes in
 * both states.
 */
#include "model/ProfileStorage.h"

#include "model/FileIo.h"
#include "model/Log.h"
#include "model/ProfileDefaults.h"
#include "model/RecordChecks.h"
#include "model/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace velqor {
namespace {

namespace fs = std::filesystem;

// The name field counts its terminator, so 99 of its 100 units are left for text.
constexpr std::size_t kNameLimit = kProfileNameUnits - 1;

// Reserved header blocks are read and written through one chunk at a time.
constexpr std::size_t kHeaderChunk = 64 * 1024;
constexpr std::array<std::uint8_t, kHeaderChunk> kZeroChunk{};

// The list is emptied before the default profile is made, because the number in that profile's
// name comes from the list's length and has to be 1 here.
ProfileLoadReport StartFresh(const ModelDescriptor& model, const fs::path& dataFolder,
                             ProfileList& profiles, ProfileFileHeader& header,
                             std::u16string_view addProfileText, ProfileLoadOutcome outcome,
                             bool write = true) {
    profiles.clear();
    header.Clear();
    CreateDefaultProfile(model, profiles, addProfileText);
    if (write) {
        SaveProfileData(model, dataFolder, profiles, header);
    }
    return {outcome, 0};
}

} // namespace

ProfileFileHeader::ProfileFileHeader(const ModelDescriptor& model)
    : size_(model.fileHeaderSize) {}

// Once bytes_ is filled, its first four bytes are the index that counts, since a caller may have
// changed them through Bytes() without touching currentIndex_.
std::int32_t ProfileFileHeader::CurrentIndex() const {
    if (bytes_.empty())
        return currentIndex_;
    std::int32_t index;
    std::memcpy(&index, bytes_.data(), sizeof index);
    return index;
}

void ProfileFileHeader::SetCurrentIndex(std::int32_t index) {
    currentIndex_ = index;
    if (!bytes_.empty())
        std::memcpy(bytes_.data(), &index, sizeof index);
}

std::span<std::uint8_t> ProfileFileHeader::Bytes() {
    Materialise();
    return bytes_;
}

std::span<const std::uint8_t> ProfileFileHeader::Bytes() const {
    Materialise();
    return bytes_;
}

// Callable on a const header because bytes_ is mutable, so even a const Bytes() may allocate. The
// index is copied in at the moment of filling; after that the early return keeps whatever the
// bytes hold. The header size must be at least the four bytes of the index.
void ProfileFileHeader::Materialise() const {
    if (!bytes_.empty())
        return;
    bytes_.assign(size_, 0);
    std::memcpy(bytes_.data(), &currentIndex_, sizeof currentIndex_);
}

// Ends the validity of spans handed out by Bytes(). The size stays, so the header can be filled or
// written again for the same model.
void ProfileFileHeader::Clear() {
    currentIndex_ = 0;
    bytes_.clear();
    bytes_.shrink_to_fit();
}

// Reads the index, then checks the reserved part chunk by chunk without storing it. With a header
// of 200,000 bytes the chunks start at 4, 65,540, 131,076 and 196,612, the last being 3,388 bytes
// long. A failed read can leave the index already replaced, so the header is usable only after
// true.
bool ProfileFileHeader::ReadFrom(FileSource& source) {
    Clear();
    std::array<std::uint8_t, sizeof currentIndex_> index;
    if (!source.ReadExactly(index))
        return false;
    std::memcpy(&currentIndex_, index.data(), index.size());
    std::array<std::uint8_t, kHeaderChunk> chunk;
    for (std::size_t done = index.size(); done < size_;) {
        const std::size_t n = std::min(kHeaderChunk, size_ - done);
        if (!source.ReadExactly({chunk.data(), n}))
            return false;
        if (std::memcmp(chunk.data(), kZeroChunk.data(), n) != 0) {
            // The chunks passed so far were all zero, which is what Materialise fills in, so only
            // this chunk is copied and the rest is read straight into place.
            Materialise();
            std::memcpy(bytes_.data() + done, chunk.data(), n);
            return source.ReadExactly(std::span(bytes_).subspan(done + n));
        }
        done += n;
    }
    return true;
}

bool ProfileFileHeader::WriteTo(FileSink& sink) const {
    if (!bytes_.empty())
        return sink.Write(bytes_);
    std::array<std::uint8_t, sizeof currentIndex_> index;
    std::memcpy(index.data(), &currentIndex_, index.size());
    if (!sink.Write(index))
        return false;
    return sink.WriteZeros(size_ - index.size());
}

fs::path ModelDataFolder(const fs::path& dataFolder, const ModelDescriptor& model) {
    return dataFolder / fs::path(std::string(model.dataFolder));
}

fs::path ProfileDataPath(const fs::path& dataFolder, const ModelDescriptor& model) {
    return ModelDataFolder(dataFolder, model) / "pro.data";
}

bool SaveProfileData(const ModelDescriptor& model, const fs::path& dataFolder,
                     const ProfileList& profiles, const ProfileFileHeader& header) {
    // Sizes are checked before the disk is touched: a reader finds records by multiplying the
    // model's sizes, so one block of another length would shift everything behind it.
    if (header.Size() != model.fileHeaderSize) {
        Log(LogLevel::Error, "profile header of the wrong size; pro.data not saved");
        return false;
    }
    for (const auto& record : profiles) {
        if (record->Size() != model.recordSize) {
            Log(LogLevel::Error, "profile of another layout; pro.data not saved");
            return false;
        }
    }
    const fs::path path = ProfileDataPath(dataFolder, model);
    // The folder has to exist before the write starts, and a failure of either step ends in the
    // same report below.
    const bool saved = EnsureFolder(ModelDataFolder(dataFolder, model)) &&
                       WriteFileAtomically(path, [&](FileSink& sink) {
                           if (!header.WriteTo(sink)) {
                               return false;
                           }
                           for (const auto& record : profiles) {
                               if (!sink.Write(record->Bytes())) {
                                   return false;
                               }
                           }
                           return true;
                       });
    if (!saved) {
        ReportSaveFailure(path);
    }
    return saved;
}

namespace {

// Fills the records from the offset on. A long list is read in a few parts at once: most of its
// time is the first touch of the fresh memory, which the parts share out.
bool ReadRecords(const FileSource& source, std::size_t offset, const ProfileList& records) {
    constexpr std::size_t kRecordsPerPart = 16;
    constexpr std::size_t kMostParts = 4;
    const std::size_t count = records.size();
    // Fewer than 32 records make one part and start no thread. 50 records make three parts,
    // covering 0 to 15, 16 to 32 and 33 to 49; the multiply-then-divide bounds leave no gap or
    // overlap.
    const std::size_t parts = std::clamp<std::size_t>(count / kRecordsPerPart, 1, kMostParts);
    // Each part writes only its own element, so the threads need no lock.
    std::array<bool, kMostParts> read{};
    const auto readPart = [&](std::size_t part) {
        read[part] = true;
        for (std::size_t i = part * count / parts; read[part] && i < (part + 1) * count / parts;
             ++i) {
            const std::span<std::uint8_t> bytes = records[i]->Bytes();
            // The position is worked out from the record number, so parts don't depend on a shared
            // read position. This needs records of equal size.
            read[part] = source.ReadExactlyAt(offset + i * bytes.size(), bytes);
        }
    };
    std::vector<std::thread> helpers;
    // Part 0 is kept for the calling thread. If a helper can't be started, its part is read here
    // instead, so the result is the same, only later.
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(readPart, part);
        } catch (const std::system_error&) {
            readPart(part);
        }
    }
    readPart(0);
    // The helpers use this function's locals by reference, so they must end before the results are
    // looked at and before returning.
    for (std::thread& helper : helpers)
        helper.join();
    return std::all_of(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(parts),
                       [](bool whole) { return whole; });
}

} // namespace

ProfileFileRead ReadProfileFile(const ModelDescriptor& model, const fs::path& dataFolder) {
    ProfileFileRead read(model);
    read.path = ProfileDataPath(dataFolder, model);
    std::error_code error;
    // symlink_status doesn't follow links, so a dangling link counts as present and then fails to
    // open, rather than being taken for a model without a file.
    read.absent = fs::symlink_status(read.path, error).type() == fs::file_type::not_found;
    if (read.absent)
        return read;
    const std::size_t headerSize = model.fileHeaderSize;
    const std::size_t recordSize = model.recordSize;
    FileSource source;
    if (!source.Open(read.path))
        return read;
    read.stamp = source.Stamp();
    const std::size_t size = source.Size();
    // Also keeps the unsigned subtraction below from wrapping around.
    if (size < headerSize + recordSize)
        return read;
    // With a header of 1,000 bytes, records of 300 and a file of 1,750, the remainder is 150: a
    // partial tail after two whole records.
    read.partialTail = (size - headerSize) % recordSize != 0;
    if (!read.header.ReadFrom(source))
        return read;
    const std::size_t count = (size - headerSize) / recordSize;
    read.profiles.reserve(count);
    // The records must exist before ReadRecords runs, as it takes each one's length from its own
    // bytes.
    for (std::size_t i = 0; i < count; ++i)
        read.profiles.push_back(ProfileRecord::ForOverwrite(model.profileLayout));
    if (!ReadRecords(source, headerSize, read.profiles))
        return read;
    for (const auto& record : read.profiles) {
        if (RepairProfileRecord(*record))
            ++read.repairedRecords;
    }
    // Set last, so every early return above leaves it false and the caller discards what was read.
    read.whole = true;
    return read;
}

namespace {

// A read made earlier still tells what the file holds.
bool StillHolds(const ProfileFileRead& read, const fs::path& path) {
    if (read.path != path)
        return false;
    if (read.absent) {
        std::error_code error;
        return fs::symlink_status(path, error).type() == fs::file_type::not_found;
    }
    // A read that never opened the file has no stamp and is refused here, so the file is tried
    // again.
    return read.stamp && read.stamp == StampOf(path);
}

} // namespace

ProfileLoadReport LoadProfileData(const ModelDescriptor& model, const fs::path& dataFolder,
                                  ProfileList& profiles, ProfileFileHeader& header,
                                  std::u16string_view addProfileText, FreshProfileWrite freshWrite,
                                  std::optional<ProfileFileRead> readAhead) {
    const fs::path path = ProfileDataPath(dataFolder, model);
    RemoveStaleTemporaries(path);
    ProfileFileRead read = readAhead && StillHolds(*readAhead, path)
                               ? std::move(*readAhead)
                               : ReadProfileFile(model, dataFolder);
    // The caller's header may have been sized for another model.
    header = ProfileFileHeader(model);
    profiles.clear();
    if (read.absent) {
        return StartFresh(model, dataFolder, profiles, header, addProfileText,
                          ProfileLoadOutcome::StartedFresh,
                          freshWrite == FreshProfileWrite::AtOnce);
    }
    ProfileLoadReport report{ProfileLoadOutcome::Loaded, 0};
    if (read.partialTail) {
        Log(LogLevel::Warning, path.string() + " ends in a partial profile");
        KeepDamagedFile(path, true);
        report.outcome = ProfileLoadOutcome::LoadedTail;
    }
    // Covers a file that couldn't be opened, was too short or failed midway. It is kept before
    // StartFresh saves a new one under the same path; freshWrite has no say here.
    if (!read.whole) {
        Log(LogLevel::Warning, path.string() + " is unreadable or holds no whole profile");
        KeepDamagedFile(path, false);
        return StartFresh(model, dataFolder, profiles, header, addProfileText,
                          ProfileLoadOutcome::Recovered);
    }
    report.repairedRecords = read.repairedRecords;
    if (report.repairedRecords != 0) {
        Log(LogLevel::Warning,
            path.string() + ": repaired " + std::to_string(report.repairedRecords) + " profile(s)");
    }
    header = std::move(read.header);
    profiles = std::move(read.profiles);
    const std::int32_t current = header.CurrentIndex();
    // An index of 5 with three profiles becomes 0, which is valid because a whole read has at
    // least one record. The index may have pointed at the partial record that was dropped.
    if (current < 0 || static_cast<std::size_t>(current) >= profiles.size()) {
        header.SetCurrentIndex(0);
    }
    return report;
}

// With the text "Profile" and two profiles in the list the name is "Profile3", or "Profile3_1" if
// that is taken. The list owns records through pointers, so the returned reference survives later
// appends, but not removal of the record.
ProfileRecord& CreateDefaultProfile(const ModelDescriptor& model, ProfileList& profiles,
                                    std::u16string_view addProfileText) {
    const std::u16string base =
        std::u16string(addProfileText) + ToUtf16(std::to_string(profiles.size() + 1));
    auto record = std::make_unique<ProfileRecord>(model);
    ResetProfile(*record, model);
    record->SetName(MakeUniqueName(base, kNameLimit, [&profiles](std::u16string_view name) {
        return ProfileNameExists(profiles, name);
    }));
    profiles.push_back(std::move(record));
    return *profiles.back();
}

bool ProfileNameExists(const ProfileList& profiles, std::u16string_view name) {
    for (const auto& record : profiles) {
        if (EqualsIgnoringCase(record->Name(), name)) {
            return true;
        }
    }
    return false;
}

} // namespace velqor
