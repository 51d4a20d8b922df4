// One finger on the screen while it is down; the GL view creates and updates it.
#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace tessel {

/// Points are in the view's design points, y pointing down (the view has removed its viewport offset
/// and scale). Main thread only.
class Touch : public Ref {
public:
    Touch() = default;

    /// Moves the touch: the current point becomes the previous one. The first call also captures the
    /// start point and makes the previous point equal to the current one, so the first delta is zero.
    void setTouchInfo(int id, float x, float y);

    /// The slot index 0-14 in the view.
    int getId() const { return _id; }

    /// The current point in scene (GL) coordinates, converted by the director; needs its GL view.
    Vec2 getLocation() const;
    /// The previous point, converted the same way.
    Vec2 getPreviousLocation() const;
    /// getLocation() - getPreviousLocation(), in scene coordinates.
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace tessel
