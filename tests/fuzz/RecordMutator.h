#pragma once

// Mutation for inputs made of a selector byte, a head and fixed-size records: most mutations
// change a few bytes inside one record, mostly where its fields are read, or inside the head's
// first bytes, and keep the size, so that a whole file stays whole and its fields are what
// changes. One in eight mutates the input as a whole, sizes included.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace velqor::fuzz {

// Where a record's fields are read: its first hotSize bytes, and in each of repeatCount
// sub-records (a profile's buttons) from repeatOffset, repeatStride apart, their first
// repeatHot bytes and the repeatHot bytes from repeatTail on.
struct RecordShape {
    std::size_t size;
    std::size_t hotSize;
    std::size_t repeatOffset = 0;
    std::size_t repeatStride = 0;
    std::size_t repeatCount = 0;
    std::size_t repeatHot = 0;
    std::size_t repeatTail = 0;
};

inline std::size_t OffsetInRecord(const RecordShape& shape, std::minstd_rand& random) {
    const std::size_t pick = random() % 4;
    if (pick < 2 || shape.repeatCount == 0) {
        return pick == 3 ? random() % shape.size : random() % shape.hotSize;
    }
    if (pick == 2) {
        const std::size_t sub =
            shape.repeatOffset + random() % shape.repeatCount * shape.repeatStride;
        return sub + (random() % 2 == 0 ? 0 : shape.repeatTail) + random() % shape.repeatHot;
    }
    return random() % shape.size;
}

inline std::size_t MutateInsideRecords(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                       unsigned seed, std::size_t headSize,
                                       const RecordShape& shape) {
    constexpr std::size_t kWindow = 32;
    std::minstd_rand random(seed);
    if (size <= headSize || shape.size == 0 || random() % 8 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const std::size_t records = (size - headSize) / shape.size;
    std::size_t offset = 1 + random() % std::min(kWindow, headSize); // the head's own fields
    if (records > 0 && random() % 8 != 0) {
        const std::size_t record = random() % records;
        if (records > 1 && random() % 16 == 0) { // one record over another
            const std::size_t other = random() % records;
            std::copy_n(data + headSize + other * shape.size, shape.size,
                        data + headSize + record * shape.size);
            return size;
        }
        offset = headSize + record * shape.size + OffsetInRecord(shape, random) % shape.size;
    }
    offset = std::min(offset, size - 1);
    // A window mutated on its own, so that nothing after it moves.
    const std::size_t length = std::min(kWindow, size - offset);
    std::vector<std::uint8_t> window(data + offset, data + offset + length);
    const std::size_t changed = LLVMFuzzerMutate(window.data(), length, length);
    std::copy_n(window.begin(), std::min(changed, length), data + offset);
    return size;
}

} // namespace velqor::fuzz
