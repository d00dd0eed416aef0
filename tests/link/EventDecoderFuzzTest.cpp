#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The fuzz target's checks, on a few hundred random inputs of every length up to 40.
TEST(EventDecoderFuzz, RandomInputsKeepStoredValuesInRange) {
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 600; ++run) {
        std::vector<std::uint8_t> input(static_cast<std::size_t>(run % 41));
        for (auto& b : input) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        // Real reports start with report id 3 more often than chance would give.
        if (input.size() > 3 && run % 2 == 0) {
            input[3] = 3;
        }
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

} // namespace
