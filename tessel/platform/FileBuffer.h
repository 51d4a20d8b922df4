// The buffer FileUtils::getDataIntoBuffer reads a file into: a byte vector whose growth is left
// uninitialised, since the file's bytes are read over it at once; zero-filling it first would cost a
// second pass over every byte read.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace tessel {

/// std::allocator whose value-initialising construct (resize's) leaves the element default-initialised.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;

    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using FileBuffer = std::vector<char, UninitializedAllocator<char>>;

} // namespace tessel
