/*
 * Runs a smooth curve through a list of points with cubic Hermite segments. Adding a point can
 * refresh the tangents, which follow from the neighbouring points. A parameter over the whole
 * curve is turned into a segment and a local parameter, and the segment form blends two points and
 * two tangents. Tangents count only while there are as many of them as points.
 */
#include "nimbus/core/NBSimpleSpline.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"

namespace tessel {

namespace {

/// t clamped to [0, 1], NaN as 0: a parameter that never indexes outside the points.
float clampParameter(float t) {
    // Written as a negation because every comparison with NaN is false.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    return std::min(t, 1.0f);
}

} // namespace

NBSimpleSpline::NBSimpleSpline() {
    // Rows t^3, t^2, t, 1; columns start point, end point, start tangent, end tangent. Mat4 stores
    // columns: element (row r, column c) is m[c * 4 + r].
    static constexpr float kHermite[4][4] = {
        {2.0f, -2.0f, 1.0f, 1.0f},
        {-3.0f, 3.0f, -2.0f, -1.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            _coefficients.m[column * 4 + row] = kHermite[row][column];
        }
    }
}

void NBSimpleSpline::addPoint(const Vec3& point) {
    _points.push_back(point);
    if (_autoCalculateTangents) {
        recalcTangents();
    }
}

Vec3 NBSimpleSpline::getPoint(uint16_t index) const {
    if (index >= _points.size()) {
        log("nimbus: spline point %u asked of a spline of %zu points", unsigned(index), _points.size());
        return Vec3::ZERO;
    }
    return _points[index];
}

void NBSimpleSpline::clear() {
    _points.clear();
    // With automatic tangents off, refilling to the same number of points would otherwise pair
    // them with the old tangents.
    _tangents.clear();
}

Vec3 NBSimpleSpline::interpolate(float t) const {
    if (_points.empty()) {
        return Vec3::ZERO;
    }
    // Each segment gets an equal share of t, whatever its length: with 4 points, t = 0.5 gives f =
    // 1.5, the middle of segment 1. At t = 1 the segment is the last point's index, which the
    // other overload answers with that point.
    const float f = clampParameter(t) * static_cast<float>(_points.size() - 1);
    const auto segment = static_cast<unsigned int>(f);
    return interpolate(segment, f - static_cast<float>(segment));
}

Vec3 NBSimpleSpline::interpolate(unsigned int segment, float t) const {
    if (_points.empty()) {
        return Vec3::ZERO;
    }
    if (size_t(segment) + 1 >= _points.size()) {
        return _points.back();
    }
    t = clampParameter(t);
    if (t == 0.0f) {
        return _points[segment];
    }
    if (t == 1.0f) {
        return _points[segment + 1];
    }
    // Without tangents (automatic tangents off and recalcTangents not called) both count as zero.
    const bool hasTangents = _tangents.size() == _points.size();
    const Vec3 columns[4] = {_points[segment], _points[segment + 1],
                             hasTangents ? _tangents[segment] : Vec3::ZERO,
                             hasTangents ? _tangents[segment + 1] : Vec3::ZERO};
    const float powers[4] = {t * t * t, t * t, t, 1.0f};
    Vec3 result;
    for (int column = 0; column < 4; ++column) {
        // At t = 0.5 the four weights are 0.5, 0.5, 0.125 and -0.125.
        float weight = 0.0f;
        for (int row = 0; row < 4; ++row) {
            weight += _coefficients.m[column * 4 + row] * powers[row];
        }
        result += columns[column] * weight;
    }
    return result;
}

// Each inner tangent is half the gap between its neighbours: points at 0, 2 and 6 on a line give
// 1, 3 and 2. When the first and last points are equal, both ends share one tangent taken across
// the seam, so the loop closes without a kink.
void NBSimpleSpline::recalcTangents() {
    const size_t n = _points.size();
    if (n < 2) {
        return;
    }
    const bool closed = _points[0] == _points[n - 1];
    _tangents.resize(n);
    _tangents[0] = (closed ? _points[1] - _points[n - 2] : _points[1] - _points[0]) * 0.5f;
    for (size_t i = 1; i + 1 < n; ++i) {
        _tangents[i] = (_points[i + 1] - _points[i - 1]) * 0.5f;
    }
    _tangents[n - 1] = closed ? _tangents[0] : (_points[n - 1] - _points[n - 2]) * 0.5f;
}

} // namespace tessel
