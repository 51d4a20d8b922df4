/*
 * Keeps the autorelease pools as a stack of raw pointers behind one manager made on demand. A pool
 * pushes itself when constructed and pops itself when destroyed, so deleting the top pool is what
 * shortens the stack. Ref::autorelease() reaches the top pool through getCurrentPool().
 */
#include "base/PoolManager.h"

#include "base/AutoreleasePool.h"
#include "base/Macros.h"

namespace tessel {

namespace {
PoolManager* s_poolManager = nullptr;
constexpr size_t kStackReserve = 10;
} // namespace

PoolManager* PoolManager::getInstance() {
    if (!s_poolManager) {
        // Stored before the first pool is built, so a getInstance() call made while that pool
        // pushes itself finds this manager.
        s_poolManager = new PoolManager();
        // The pool pushes itself; the manager owns it from then on.
        new AutoreleasePool("tessel autorelease pool");
    }
    return s_poolManager;
}

void PoolManager::destroyInstance() {
    delete s_poolManager;
    // Cleared only after the delete: pools popping themselves meanwhile must still find the old
    // manager.
    s_poolManager = nullptr;
}

PoolManager::PoolManager() {
    _releasePoolStack.reserve(kStackReserve);
}

PoolManager::~PoolManager() {
    // Each pool pops itself from the stack in its destructor.
    while (!_releasePoolStack.empty()) {
        delete _releasePoolStack.back();
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const {
    TS_ASSERT(!_releasePoolStack.empty(), "autorelease with no pool on the stack");
    return _releasePoolStack.back();
}

bool PoolManager::isObjectInPools(const Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack) {
        if (pool->contains(const_cast<Ref*>(object))) {
            return true;
        }
    }
    return false;
}

void PoolManager::push(AutoreleasePool* pool) {
    _releasePoolStack.push_back(pool);
}

void PoolManager::pop() {
    TS_ASSERT(!_releasePoolStack.empty(), "pop() on an empty pool stack");
    _releasePoolStack.pop_back();
}

} // namespace tessel
