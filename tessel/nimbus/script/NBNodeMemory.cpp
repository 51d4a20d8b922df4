#include "nimbus/script/NBNodeMemory.h"

#include <new>

// AddressSanitizer sees every node as its own allocation, so that a use after free or an overrun in the
// tree is reported rather than hidden inside a chunk.
#if defined(__SANITIZE_ADDRESS__)
#define TS_NB_NODE_MEMORY_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TS_NB_NODE_MEMORY_POOLED 0
#endif
#endif
#ifndef TS_NB_NODE_MEMORY_POOLED
#define TS_NB_NODE_MEMORY_POOLED 1
#endif

namespace tessel {

namespace {

// Blocks come in steps of 16 bytes up to 256 (a node is 80 to 176 bytes, most lists a few pointers);
// anything larger goes to operator new.
constexpr std::size_t kStepBytes = 16;
constexpr std::size_t kLargestBlockBytes = 256;
constexpr std::size_t kSizeCount = kLargestBlockBytes / kStepBytes;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// The head of each chunk links to the chunk before it, so that every chunk stays reachable from the pool
// (a leak checker at exit sees them as held).
struct ChunkHead {
    ChunkHead* previous;
};
static_assert(sizeof(ChunkHead) <= kStepBytes);

// One per thread, so that no lock is taken. Trivially destructible: the chunks outlive every tree,
// including the compiler's, which is destroyed at exit after this thread's objects may have been.
struct Pool {
    FreeBlock* free[kSizeCount];
    std::byte* next;
    std::byte* end;
    ChunkHead* chunks;
};
thread_local Pool s_pool{};

constexpr std::size_t sizeIndex(std::size_t bytes) {
    return (bytes + kStepBytes - 1) / kStepBytes - 1;
}

std::byte* carve(Pool& pool, std::size_t blockBytes) {
    if (static_cast<std::size_t>(pool.end - pool.next) < blockBytes) {
        // What is left of the old chunk is too small for this block; it stays unused.
        auto* chunk = static_cast<std::byte*>(::operator new(kChunkBytes));
        auto* head = reinterpret_cast<ChunkHead*>(chunk);
        head->previous = pool.chunks;
        pool.chunks = head;
        pool.next = chunk + kStepBytes;
        pool.end = chunk + kChunkBytes;
    }
    std::byte* block = pool.next;
    pool.next += blockBytes;
    return block;
}

} // namespace

void* NBNodeMemory::allocate(std::size_t bytes) {
    if (!TS_NB_NODE_MEMORY_POOLED || bytes == 0 || bytes > kLargestBlockBytes) {
        return ::operator new(bytes);
    }
    Pool& pool = s_pool;
    const std::size_t index = sizeIndex(bytes);
    if (FreeBlock* block = pool.free[index]) {
        pool.free[index] = block->next;
        return block;
    }
    return carve(pool, (index + 1) * kStepBytes);
}

void NBNodeMemory::free(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) {
        return;
    }
    if (!TS_NB_NODE_MEMORY_POOLED || bytes == 0 || bytes > kLargestBlockBytes) {
        ::operator delete(block);
        return;
    }
    Pool& pool = s_pool;
    const std::size_t index = sizeIndex(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[index];
    pool.free[index] = freed;
}

} // namespace tessel
