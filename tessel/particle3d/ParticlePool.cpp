/*
 * Recycles particle records by moving them between two linked lists. Records are taken from the
 * front of the free list and returned to its back, so the one that has been free longest is reused
 * first. A walk is getFirst, then getNext until null, and there is one cursor, so walks cannot be
 * nested.
 */
#include "particle3d/ParticlePool.h"

#include <iterator>

#include "particle3d/Particle3D.h"

namespace tessel {

Particle3D* ParticlePool::getFirst() {
    _cursorOnFollower = false;
    _cursor = _activeList.begin();
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

Particle3D* ParticlePool::getNext() {
    if (_cursorOnFollower) {
        _cursorOnFollower = false;
        return _cursor == _activeList.end() ? nullptr : *_cursor;
    }
    if (_cursor == _activeList.end()) {
        return nullptr;
    }
    ++_cursor;
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

void ParticlePool::releaseCurrent() {
    if (_cursorOnFollower || _cursor == _activeList.end()) {
        return;
    }
    // Read before the splice, since afterwards _cursor is a position in the free list. With A, B,
    // C active and the cursor on B, B is moved away and the next getNext returns C.
    const PoolList::iterator follower = std::next(_cursor);
    // Splicing moves the list node itself: no allocation, and every other iterator stays valid.
    _freeList.splice(_freeList.end(), _activeList, _cursor);
    _cursor = follower;
    _cursorOnFollower = true;
}

void ParticlePool::releaseAll() {
    _freeList.splice(_freeList.end(), _activeList);
    // A spliced iterator stays valid but now belongs to the free list, so the old cursor must not
    // be kept.
    _cursor = _activeList.end();
    _cursorOnFollower = false;
}

void ParticlePool::removeAll() {
    releaseAll();
    for (Particle3D* particle : _freeList) {
        delete particle;
    }
    _freeList.clear();
}

void ParticlePool::addFree(Particle3D* particle) {
    if (particle) {
        _freeList.push_back(particle);
    }
}

Particle3D* ParticlePool::acquire() {
    if (_freeList.empty()) {
        return nullptr;
    }
    _activeList.splice(_activeList.end(), _freeList, _freeList.begin());
    return _activeList.back();
}

} // namespace tessel
