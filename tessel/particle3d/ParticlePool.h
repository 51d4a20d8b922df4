// The particle records of one system: the active list (oldest first), the free list, and a cursor that
// walks the active list while particles are released from it.
#pragma once

#include <cstddef>
#include <list>

namespace tessel {

class Particle3D;

class ParticlePool {
public:
    using PoolList = std::list<Particle3D*>;

    ParticlePool() = default;
    /// Frees the lists only: the records belong to whoever filled the pool, which deletes them (through
    /// removeAll, for example).
    ~ParticlePool() = default;

    // The cursor points into the active list: a copy would walk the other pool's list.
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    /// Puts the cursor on the first active particle and returns it; null when none is active.
    Particle3D* getFirst();
    /// The particle after the cursor's (the cursor moves onto it); null at the end. After releaseCurrent
    /// it is the particle that followed the released one.
    Particle3D* getNext();
    /// Moves the particle under the cursor to the back of the free list; the walk goes on with the one
    /// that followed it. Nothing when the cursor is at the end or its particle was already released.
    void releaseCurrent();
    /// Moves every active particle, in order, to the back of the free list; the cursor is at the end.
    void releaseAll();
    /// releaseAll, then deletes every record and empties the lists.
    void removeAll();

    /// Appends a record to the back of the free list; null is ignored.
    void addFree(Particle3D* particle);
    /// Moves the first free particle to the back of the active list and returns it; null when none is
    /// free.
    Particle3D* acquire();

    size_t getActiveDataCount() const { return _activeList.size(); }
    bool empty() const { return _activeList.empty(); }
    const PoolList& getActiveDataList() const { return _activeList; }
    const PoolList& getUnActiveDataList() const { return _freeList; }

private:
    PoolList _activeList;
    PoolList _freeList;
    PoolList::iterator _cursor = _activeList.end();
    // Set by releaseCurrent: the cursor already stands on the next particle, which getNext hands out
    // without moving.
    bool _cursorOnFollower = false;
};

} // namespace tessel
