// Runs a fuzz target on seeded pseudo-random inputs of many sizes, as an ordinary test.

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzReplay, RandomInputsAreHandled) {
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 300; ++run) {
        std::vector<std::uint8_t> input(static_cast<std::size_t>(run * run % 4099));
        for (auto& b : input) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}
