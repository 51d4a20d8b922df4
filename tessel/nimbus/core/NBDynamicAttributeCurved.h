// A dynamic value read off a curve through control points (x, y): straight segments, or a Hermite
// spline over the points in order of x.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vec2.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/core/NBSimpleSpline.h"

namespace tessel {

class NBDynamicAttributeCurved : public NBDynamicAttribute {
public:
    enum class InterpolationType : int32_t { Linear = 0, Spline = 1 };

    /// No control points. Owned by whoever made it (not autoreleased).
    explicit NBDynamicAttributeCurved(InterpolationType interpolationType = InterpolationType::Linear);

    /// The curve at x. Linear: the segment around x, extended before the first point and constant after
    /// the last. Spline: the spline at x / range, clamped to [0, 1]. No point gives 0; a curve whose points
    /// all share one x gives the first point's y.
    float getValue(float x) override;
    /// Copies the interpolation type, the spline and the range, and appends this curve's points to the
    /// target's before processing them.
    void copyAttributesTo(NBDynamicAttribute* target) const override;
    NBDynamicAttributeCurved* clone() const override;

    /// Appends a control point; processControlPoints must follow before the curve is read. A point with
    /// a NaN coordinate is refused with a log line.
    void addControlPoint(float x, float y);
    /// Sorts the points by x, takes the range from the first to the last x and, for a spline, rebuilds
    /// the spline through them. Nothing without points.
    void processControlPoints();

    InterpolationType getInterpolationType() const { return _interpolationType; }
    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    float getRange() const { return _range; }

private:
    float _range = 0.0f;
    NBSimpleSpline _spline;
    InterpolationType _interpolationType;
    std::vector<Vec2> _controlPoints;
};

} // namespace tessel
