/*
 * Gives storage tests a temporary folder and raw file access that bypasses the storage code. SetUp
 * must run before dataFolder is used, so a derived fixture with its own SetUp calls this one
 * first; TearDown detaches the log sink and deletes the folder.
 */
#pragma once

#include "model/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace velqor::test {

// A fresh data folder per test, and a count of the warnings and errors logged meanwhile.
class StorageTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::path(testing::TempDir()) / "velqor-XXXXXX").string();
        // Replaces the X characters in pattern with the name it created, so dataFolder can only be
        // set afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;
        problems = 0;
        SetLogSink([](LogLevel level, std::string_view) {
            if (level != LogLevel::Info) {
                ++problems;
            }
        });
    }

    void TearDown() override {
        SetLogSink(nullptr);
        std::filesystem::remove_all(dataFolder);
    }

    static std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void WriteBytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dataFolder;
    // Static so that the sink, which captures nothing, can reach it; SetUp resets it for each
    // test.
    static inline int problems = 0;
};

} // namespace velqor::test
