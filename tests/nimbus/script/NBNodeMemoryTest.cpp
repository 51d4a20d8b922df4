#include "nimbus/script/NBNodeMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace tessel::test {
namespace {

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

Block fillNew(size_t size, size_t id) {
    auto* bytes = static_cast<unsigned char*>(NBNodeMemory::allocate(size));
    const auto fill = static_cast<unsigned char>(id % 255 + 1);
    std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

// Every block still holds what was written into it, so no two of them share a byte.
::testing::AssertionResult keptTheirFills(const std::vector<Block>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t k = 0; k < blocks[i].size; ++k) {
            if (blocks[i].bytes[k] != blocks[i].fill) {
                return ::testing::AssertionFailure()
                       << "block " << i << " of " << blocks[i].size << " bytes changed at byte " << k;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void freeAll(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        NBNodeMemory::free(block.bytes, block.size);
    }
}

TEST(NBNodeMemory, HandsOutSeparateAlignedBlocksOfEverySizeAndReusesTheFreedOnes) {
    // Every size up to past the largest kept one, enough of them to fill several chunks, twice: the
    // second round is served from what the first gave back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<Block> blocks;
        for (size_t size = 1; size <= 300; ++size) {
            for (int copy = 0; copy < 30; ++copy) {
                blocks.push_back(fillNew(size, blocks.size()));
                ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks.back().bytes) % alignof(std::max_align_t), 0u);
            }
        }
        EXPECT_TRUE(keptTheirFills(blocks));
        freeAll(blocks);
    }
}

TEST(NBNodeMemory, TakesBackBlocksFreedOnAnotherThread) {
    std::vector<Block> made;
    for (size_t i = 0; i < 2000; ++i) {
        made.push_back(fillNew(96, i));
    }
    // The other thread frees the main thread's blocks and makes its own from them, while the main thread
    // goes on making blocks: no block may end up in both hands.
    std::vector<Block> theirs;
    std::thread other([&] {
        freeAll(made);
        for (size_t i = 0; i < 2000; ++i) {
            theirs.push_back(fillNew(96, i));
        }
    });
    other.join();
    std::vector<Block> ours;
    for (size_t i = 0; i < 2000; ++i) {
        ours.push_back(fillNew(96, i + 7));
    }
    EXPECT_TRUE(keptTheirFills(theirs));
    EXPECT_TRUE(keptTheirFills(ours));
    freeAll(theirs);
    freeAll(ours);
}

} // namespace
} // namespace tessel::test
