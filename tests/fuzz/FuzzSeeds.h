#pragma once

// For the programs that write a fuzz target's seed corpus at build time.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velqor::fuzz {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& to, std::span<const std::uint8_t> bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Writes one seed; false (reported) when it cannot be written.
inline bool WriteSeed(const std::filesystem::path& folder, const std::string& name,
                      const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write the seed %s\n", (folder / name).c_str());
        return false;
    }
    return true;
}

// The whole of a seed maker's main: write writes every seed into the folder that is the one
// argument and tells whether all were written.
inline int MakeSeeds(int argc, char* argv[],
                     const std::function<bool(const std::filesystem::path& folder)>& write) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    return write(argv[1]) ? 0 : 1;
}

} // namespace velqor::fuzz
