#pragma once

// "pro.data": the header and every profile of one model, in the model's folder under the data
// folder.

#include "model/FileIo.h"
#include "model/ModelTable.h"
#include "model/ProfileRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velqor {

// The head of "pro.data": the current index and five reserved record-sized blocks. The reserved
// blocks are held only when they carry a non-zero byte; zero blocks are written from nothing.
class ProfileFileHeader {
public:
    explicit ProfileFileHeader(const ModelDescriptor& model);

    std::int32_t CurrentIndex() const;
    void SetCurrentIndex(std::int32_t index);
    std::size_t Size() const { return size_; }
    // The whole header as bytes; the reserved blocks are made when first asked for.
    std::span<std::uint8_t> Bytes();
    std::span<const std::uint8_t> Bytes() const;
    void Clear();

    bool ReadFrom(FileSource& source);
    bool WriteTo(FileSink& sink) const;

private:
    void Materialise() const;

    std::size_t size_;
    std::int32_t currentIndex_ = 0;
    mutable std::vector<std::uint8_t> bytes_; // the whole header, or empty while reserved is zero
};

std::filesystem::path ModelDataFolder(const std::filesystem::path& dataFolder,
                                      const ModelDescriptor& model);
std::filesystem::path ProfileDataPath(const std::filesystem::path& dataFolder,
                                      const ModelDescriptor& model);

enum class ProfileLoadOutcome {
    Loaded,       // the file's profiles
    LoadedTail,   // the whole profiles; the file, partial last record and all, kept as ".bad"
    StartedFresh, // no file: one default profile, written at once unless the caller writes it
    Recovered,    // unusable file kept as ".bad"; one default profile, written at once
};

// Who writes the default profile of a model that has no "pro.data" yet.
enum class FreshProfileWrite {
    AtOnce,   // the load writes it
    ByCaller, // the caller saves it when it chooses; until then the next load makes it again
};

struct ProfileLoadReport {
    ProfileLoadOutcome outcome;
    std::size_t repairedRecords; // records whose texts or counts were repaired
};

// Writes the header and every record, replacing "pro.data" atomically; creates the model folder.
// A failed save leaves the old file, is logged, reported (ReportSaveFailure) and returns false.
bool SaveProfileData(const ModelDescriptor& model, const std::filesystem::path& dataFolder,
                     const ProfileList& profiles, const ProfileFileHeader& header);

// "pro.data" as read, before anything is done about what was found: safe on any thread.
struct ProfileFileRead {
    explicit ProfileFileRead(const ModelDescriptor& model)
        : header(model) {}

    std::filesystem::path path;
    bool absent = false;            // nothing, not even a link, by that name
    std::optional<FileStamp> stamp; // of the file read
    bool whole = false;             // the header and at least one whole profile read
    bool partialTail = false;       // the file ends in a partial profile
    ProfileFileHeader header;
    ProfileList profiles;
    std::size_t repairedRecords = 0;
};
ProfileFileRead ReadProfileFile(const ModelDescriptor& model,
                                const std::filesystem::path& dataFolder);

// Fills an empty list and the header from "pro.data" (first removing the temporaries of saves
// an earlier process left). addProfileText names a default profile. A read made ahead is taken
// when it is of this file and the file has not changed since; else the file is read now.
ProfileLoadReport LoadProfileData(const ModelDescriptor& model,
                                  const std::filesystem::path& dataFolder, ProfileList& profiles,
                                  ProfileFileHeader& header, std::u16string_view addProfileText,
                                  FreshProfileWrite freshWrite = FreshProfileWrite::AtOnce,
                                  std::optional<ProfileFileRead> readAhead = std::nullopt);

// Appends a default profile named addProfileText and the count + 1, made unique, and returns it.
ProfileRecord& CreateDefaultProfile(const ModelDescriptor& model, ProfileList& profiles,
                                    std::u16string_view addProfileText);

// True when a profile of the list bears the name, compared without regard to case.
bool ProfileNameExists(const ProfileList& profiles, std::u16string_view name);

} // namespace velqor
