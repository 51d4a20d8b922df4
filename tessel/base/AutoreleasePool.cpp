#include "base/AutoreleasePool.h"

#include <algorithm>
#include <utility>

#include "base/PoolManager.h"
#include "base/Ref.h"

namespace tessel {

namespace {
constexpr size_t kInitialReserve = 150;
}

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(kInitialReserve);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) {
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    // Move the entries out first: a destructor that autoreleases during the walk must not grow the
    // array being walked.
    std::vector<Ref*> released = std::exchange(_managedObjects, {});
    for (Ref* object : released) {
        object->release();
    }
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

} // namespace tessel
