/*
 * Helpers for the macro tests: one builds a library record from its names and directory flag, the
 * other joins a library's records for comparison with a file or another library.
 */
#pragma once

#include "model/MacroLibrary.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velqor::test {

inline std::unique_ptr<MacroEntry> Entry(const ModelDescriptor& model,
                                         std::u16string_view directory, std::u16string_view name,
                                         std::int32_t isDirectory) {
    auto entry = std::make_unique<MacroEntry>(model);
    entry->SetDirectory(directory);
    entry->SetName(name);
    entry->IsDirectory() = isDirectory;
    return entry;
}

// The records back to back, as "macro.data" holds them.
inline std::vector<std::uint8_t> Concat(const MacroLibrary& library) {
    // An empty library gives an empty vector, matching the empty file that saving it leaves.
    std::vector<std::uint8_t> bytes;
    for (const auto& entry : library) {
        bytes.insert(bytes.end(), entry->Bytes().begin(), entry->Bytes().end());
    }
    return bytes;
}

} // namespace velqor::test
