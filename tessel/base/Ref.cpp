/*
 * Counts references with an atomic that starts at 1 for the creator, and deletes the object when
 * the last one is dropped. autorelease() leaves that drop to the current pool. Two process-wide
 * counters run alongside: one only rises and supplies ids, the other follows construction and
 * destruction.
 */
#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/Macros.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"

namespace tessel {

namespace {
// Objects may be created on worker threads (decoded images, HTTP responses).
std::atomic<unsigned int> s_objectCount{0};
std::atomic<long> s_liveObjects{0};
} // namespace

Ref::Ref() : _ID(++s_objectCount) {
    s_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    if (engine && (_scriptID != 0 || engine->getScriptType() == ScriptType::Kind2)) {
        engine->removeScriptObjectByObject(this);
    }
    s_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
    _referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    // Two threads releasing from a count of 2 see 2 and 1, so one deletes. Acquire-release
    // ordering makes the other thread's earlier writes visible to the destructor.
    const unsigned int before = _referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    TS_ASSERT(before > 0, "release() on a freed object: retain/release unbalanced");
    if (before == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

unsigned int Ref::getReferenceCount() const {
    return _referenceCount.load(std::memory_order_relaxed);
}

long Ref::getLiveObjectCount() {
    return s_liveObjects.load(std::memory_order_relaxed);
}

} // namespace tessel
