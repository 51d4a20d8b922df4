// A cubic Hermite spline through 3D points whose tangents follow from the neighbouring points. Curved
// dynamic values and the beam render sample it.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Mat4.h"
#include "math/Vec3.h"

namespace tessel {

class NBSimpleSpline {
public:
    NBSimpleSpline();

    /// Appends a point; with automatic tangents the tangents are computed again.
    void addPoint(const Vec3& point);
    /// The point at `index`; the zero vector (and a log line) for an index past the last point.
    Vec3 getPoint(uint16_t index) const;
    /// The number of points, kept in 16 bits.
    uint16_t getNumPoints() const { return static_cast<uint16_t>(_points.size()); }
    /// Drops the points and the tangents.
    void clear();

    /// The point at t along the whole spline: point k sits at t = k / (n - 1), whatever the distances
    /// between points. t is clamped to [0, 1] (NaN counts as 0); no points gives the zero vector.
    Vec3 interpolate(float t) const;
    /// The point at t in [0, 1] along the segment from point `segment` to the next one (t is clamped,
    /// NaN counts as 0). The last point, or an index past it, gives the last point.
    Vec3 interpolate(unsigned int segment, float t) const;

    /// The tangents from the points: half the difference of each point's neighbours. A spline whose first
    /// and last points are equal is closed: its end tangents both come from the points around the seam.
    /// Nothing with fewer than two points.
    void recalcTangents();

    void setAutoCalculate(bool autoCalculate) { _autoCalculateTangents = autoCalculate; }
    bool isAutoCalculate() const { return _autoCalculateTangents; }
    const std::vector<Vec3>& getPoints() const { return _points; }
    const std::vector<Vec3>& getTangents() const { return _tangents; }
    /// The Hermite basis: rows for t^3, t^2, t and 1, columns for the start point, end point, start
    /// tangent and end tangent.
    const Mat4& getCoefficients() const { return _coefficients; }

private:
    bool _autoCalculateTangents = true;
    std::vector<Vec3> _points;
    std::vector<Vec3> _tangents;
    Mat4 _coefficients;
};

} // namespace tessel
