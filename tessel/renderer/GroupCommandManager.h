// Hands out the ids of the renderer's extra render queues to group commands and takes them back, so a
// queue is reused by the next group command made.
#pragma once

#include <vector>

#include "base/Ref.h"

namespace tessel {

class Renderer;

class GroupCommandManager : public Ref {
public:
    /// A manager for the renderer (not retained: the renderer owns the manager and detaches itself when
    /// it goes).
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    /// The last freed id, or a new queue of the renderer when none is free. 0 (queue 0, which no group
    /// owns) when the renderer is gone.
    int getGroupID();
    /// Gives an id back; it is handed out again before any new queue is made. Ids 0 and below are
    /// ignored.
    void releaseGroupID(int groupId);

    /// Called by the renderer's destructor: no more queues can be made.
    void detachRenderer() { _renderer = nullptr; }

private:
    Renderer* _renderer = nullptr;
    std::vector<int> _unusedIds;
};

} // namespace tessel
