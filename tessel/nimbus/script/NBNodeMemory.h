// Memory for the syntax tree's nodes and their lists: small blocks carved from large chunks and kept on
// free lists by size. A compile makes thousands of such blocks that live for the whole run, and the
// general allocator spent more of a compile's time on them than the lexer did on the text.
#pragma once

#include <cstddef>

namespace tessel {

class NBNodeMemory {
public:
    /// A block of at least `bytes` bytes, aligned as `operator new`'s; throws std::bad_alloc when out of
    /// memory, as `operator new` does. Blocks of one thread come from that thread's chunks, with no lock.
    static void* allocate(std::size_t bytes);

    /// Takes back a block from allocate with the same `bytes`, on any thread. Small blocks are kept for
    /// reuse rather than returned to the system: the trees live for the run, and a dropped tree's blocks
    /// serve the next one.
    static void free(void* block, std::size_t bytes) noexcept;
};

/// The allocator of the syntax tree's node lists.
template <class T> struct NBNodeAllocator {
    using value_type = T;

    NBNodeAllocator() = default;
    template <class U> constexpr NBNodeAllocator(const NBNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(NBNodeMemory::allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { NBNodeMemory::free(block, count * sizeof(T)); }

    template <class U> bool operator==(const NBNodeAllocator<U>&) const noexcept { return true; }
};

} // namespace tessel
