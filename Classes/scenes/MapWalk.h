// The party's walk over the world map's roads: the planned points, the segment under way and the
// re-planning when the player taps another point on the way. The world map turns the step results into
// encounters, map changes and dialogs; this class only moves the marker.
#pragma once

#include <functional>
#include <vector>

#include "math/Vec2.h"

namespace tessel {
class Node;
} // namespace tessel

class MapGraph;

class MapWalk {
public:
    /// Points per second the party marker glides at.
    static constexpr float kSpeed = 100.0f;

    enum class Step {
        Still,    ///< not walking, or suspended: nothing moved
        Moving,   ///< the marker moved along the segment
        Reached,  ///< a point on the way was reached; the next segment is set up
        Finished, ///< the destination was reached; the walk is over
    };

    /// Chance that a cleared stage on the way stops the party with a fight.
    static constexpr float kClearedEncounterChance = 0.3f;
    /// Whether a point reached opens a fight dialog: never the story's position or a shop; an uncleared
    /// stage always; a cleared one when the draw `r` in [0, 1) is below the chance.
    static bool rollsEncounter(bool isStoryPosition, bool isShop, bool isCleared, float r);
    /// Where a retreat puts the party on `path` (destination first, start last): the point before the
    /// first one from the start that is not safe (neither cleared nor a shop), that point itself when it
    /// is the start, else the destination. `isSafe` judges a point. -1 on an empty path.
    static int retreatIndex(const std::vector<tessel::Node*>& path,
                            const std::function<bool(tessel::Node*)>& isSafe);

    /// Plans a walk from `from` (the point the party stands on or last left) to `to`, the marker being
    /// at `markerPosition`; re-plans while walking (turning back or going on to the next point).
    void start(MapGraph& graph, tessel::Node* from, tessel::Node* to, const tessel::Vec2& markerPosition);
    /// Advances the walk by `dt` seconds; `outMarker` gets the marker's position whenever it moved.
    Step step(float dt, tessel::Vec2* outMarker);
    /// Ends the walk where it stands (a retreat, a fight starting).
    void stop();
    /// Suspends or resumes the walk (a dialog is open).
    void setMoving(bool moving) { _moving = moving; }
    /// Puts the party on a point without walking.
    void placeAt(tessel::Node* point) { _current = point; }

    const std::vector<tessel::Node*>& getPath() const { return _path; }
    int getRemaining() const { return _remaining; }
    tessel::Node* getCurrent() const { return _current; }
    tessel::Node* getNext() const { return _next; }
    tessel::Node* getTarget() const { return _target; }
    tessel::Node* getWalkStart() const { return _walkStart; }
    bool isIdle() const { return _idle; }
    bool isMoving() const { return _moving; }
    float getSegmentDuration() const { return _segmentDuration; }
    /// Whether the segment that ended last had a zero length (the first hop onto the start point).
    bool lastSegmentWasEmpty() const { return _lastSegmentEmpty; }

private:
    void beginSegment(tessel::Node* toward, const tessel::Vec2& markerPosition);

    std::vector<tessel::Node*> _path;
    int _remaining = 0;
    tessel::Node* _current = nullptr;
    tessel::Node* _next = nullptr;
    tessel::Node* _walkStart = nullptr;
    tessel::Node* _target = nullptr;
    float _segmentDuration = 0.0f;
    float _segmentElapsed = 0.0f;
    tessel::Vec2 _segmentDelta;
    tessel::Vec2 _segmentStart;
    bool _idle = true;
    bool _moving = false;
    bool _lastSegmentEmpty = false;
};
