/*
 * Moves a marker along a path stored destination first, so progress is a count running down: the
 * next point is the path entry at the remaining count minus one. A start plans the path and sets
 * up the first segment, and each step advances that segment or, at its end, sets up the next. A
 * new start during a walk re-plans from the marker's present position.
 */
#include "scenes/MapWalk.h"

#include "2d/Node.h"
#include "scenes/MapGraph.h"

bool MapWalk::rollsEncounter(bool isStoryPosition, bool isShop, bool isCleared, float r) {
    if (isStoryPosition || isShop) {
        return false;
    }
    // With the chance at 0.3, a cleared stage fights on a draw of 0.29 but not on 0.3.
    return !isCleared || r < kClearedEncounterChance;
}

int MapWalk::retreatIndex(const std::vector<tessel::Node*>& path,
                          const std::function<bool(tessel::Node*)>& isSafe) {
    if (path.empty()) {
        return -1;
    }
    const int last = int(path.size()) - 1;
    // Scans from the start towards the destination. On [D, C, B, A] with C the first unsafe point,
    // k is 1 and the result is 2, which is B.
    for (int k = last; k >= 0; --k) {
        if (!isSafe(path[size_t(k)])) {
            return k == last ? k : k + 1;
        }
    }
    return 0;
}

void MapWalk::start(MapGraph& graph, tessel::Node* from, tessel::Node* to,
                    const tessel::Vec2& markerPosition) {
    if (!from || !to) {
        return;
    }
    _walkStart = from;
    _target = to;
    tessel::Node* toward = nullptr;
    if (from == to) {
        // Only while walking: the player tapped the point just left, so the party turns back to it.
        if (_path.empty()) {
            _path.push_back(from);
        } else {
            _path[0] = from;
        }
        _remaining = 1;
        toward = from;
    } else if (_idle || !_next) {
        // The route ends with `from` itself, so the first segment leads onto the start point and
        // has zero length when the marker already stands there.
        graph.findPath(from, to, _path);
        _remaining = int(_path.size());
        _next = _remaining > 0 ? _path[size_t(_remaining - 1)] : nullptr;
        toward = _next;
    } else if (_next != to) {
        std::vector<tessel::Node*> fromRoute;
        std::vector<tessel::Node*> nextRoute;
        graph.findPath(from, to, fromRoute);
        graph.findPath(_next, to, nextRoute);
        // Compares the routes by their number of points. Between A and B with C beyond B, [C, B]
        // beats [C, B, A] and the party goes on; with D reached only through A, [D, A] beats [D,
        // A, B] and it turns back.
        if (nextRoute.size() <= fromRoute.size()) {
            // Go on to the next point and continue from there; `from` closes the path as the point left.
            _path = nextRoute;
            _path.push_back(from);
            _remaining = int(_path.size()) - 1;
        } else {
            _path = fromRoute;
            _remaining = int(_path.size());
        }
        _next = _remaining > 0 ? _path[size_t(_remaining - 1)] : nullptr;
        toward = _next;
    } else {
        if (_path.empty()) {
            _path.push_back(to);
        } else {
            _path[0] = to;
        }
        _remaining = 1;
        toward = to;
    }
    if (!toward) {
        return;
    }
    beginSegment(toward, markerPosition);
    _moving = true;
    _idle = false;
}

void MapWalk::beginSegment(tessel::Node* toward, const tessel::Vec2& markerPosition) {
    _segmentStart = markerPosition;
    _segmentDelta = toward->getPosition() - markerPosition;
    _segmentDuration = _segmentDelta.length() / kSpeed;
    _segmentElapsed = 0.0f;
}

MapWalk::Step MapWalk::step(float dt, tessel::Vec2* outMarker) {
    if (!_moving || _idle || _remaining < 1) {
        return Step::Still;
    }
    _segmentElapsed += dt;
    // A zero-length segment takes its end point directly, which avoids a division by zero.
    tessel::Vec2 marker = _segmentDuration > 0.0f
                              ? _segmentStart + _segmentDelta * (_segmentElapsed / _segmentDuration)
                              : _segmentStart + _segmentDelta;
    if (_segmentElapsed < _segmentDuration) {
        if (outMarker) {
            *outMarker = marker;
        }
        return Step::Moving;
    }

    // Recorded now because setting up the next segment overwrites the duration.
    _lastSegmentEmpty = _segmentDuration <= 0.0f;
    --_remaining;
    _current = _path[size_t(_remaining)];
    // Snaps to the point itself, since the last step may have overshot it. The time left over is
    // not carried into the next segment.
    marker = _current->getPosition();
    _segmentStart = marker;
    if (outMarker) {
        *outMarker = marker;
    }
    if (_remaining >= 1) {
        _next = _path[size_t(_remaining - 1)];
        beginSegment(_next, marker);
        _idle = false;
        return Step::Reached;
    }
    _next = nullptr;
    _segmentDelta = tessel::Vec2();
    _idle = true;
    _moving = false;
    return Step::Finished;
}

// The path and the remaining count are kept, and the idle flag makes the next start plan afresh.
void MapWalk::stop() {
    _next = nullptr;
    _idle = true;
    _moving = false;
}
