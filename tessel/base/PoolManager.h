#pragma once

#include <cstddef>
#include <vector>

namespace tessel {

class AutoreleasePool;

/// The stack of autorelease pools; the top one receives `Ref::autorelease`. Main thread only.
class PoolManager {
public:
    /// Made on first use together with the pool "tessel autorelease pool".
    static PoolManager* getInstance();

    /// Destroys every pool, top first (each clears itself), then the manager.
    static void destroyInstance();

    /// The top of the stack.
    AutoreleasePool* getCurrentPool() const;

    /// Whether any pool on the stack holds the object.
    bool isObjectInPools(const class Ref* object) const;

    void push(AutoreleasePool* pool);
    void pop();

    /// Number of pools on the stack.
    std::size_t getPoolCount() const { return _releasePoolStack.size(); }

private:
    PoolManager();
    ~PoolManager();

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace tessel
