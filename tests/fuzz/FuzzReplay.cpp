// Runs a fuzz target on seeded pseudo-random inputs of many sizes, and on its seed corpus when
// it has one, as an ordinary test.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzReplay, RandomInputsAreHandled) {
    // The fixed seed makes a failing input come up again on the next run with the same standard
    // library.
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 300; ++run) {
        // Sizes run through the squares modulo 4099: run 0 gives an empty input, run 64 gives 4096
        // bytes and run 65 wraps to 4225 - 4099 = 126.
        std::vector<std::uint8_t> input(static_cast<std::size_t>(run * run % 4099));
        for (auto& b : input) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

#ifdef VELQOR_FUZZ_SEEDS
TEST(FuzzReplay, SeedsAreHandled) {
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELQOR_FUZZ_SEEDS)) {
        // Dot files are not seeds, so they are neither run nor counted.
        if (entry.path().filename().string().starts_with('.')) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0) << entry.path();
        ++seeds;
    }
    // Without this, an empty folder would pass although no input was run.
    EXPECT_GT(seeds, 0u);
}
#endif
