#include "nimbus/core/NBDynamicAttributeCurved.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Macros.h"

namespace tessel {

NBDynamicAttributeCurved::NBDynamicAttributeCurved(InterpolationType interpolationType)
    : NBDynamicAttribute(Type::Curved), _interpolationType(interpolationType) {}

float NBDynamicAttributeCurved::getValue(float x) {
    if (_controlPoints.empty()) {
        return 0.0f;
    }
    // All points on one x: a curve without extent, which neither divides by its range nor by a
    // segment's width.
    if (_range == 0.0f) {
        return _controlPoints.front().y;
    }
    if (_interpolationType == InterpolationType::Spline) {
        if (_spline.getNumPoints() == 0) {
            return 0.0f;
        }
        return _spline.interpolate(std::min(x / _range, 1.0f)).y;
    }
    const auto next = std::find_if(_controlPoints.begin(), _controlPoints.end(),
                                   [x](const Vec2& point) { return point.x > x; });
    auto start = next;
    if (next == _controlPoints.end()) {
        start = std::prev(_controlPoints.end());
    } else if (next != _controlPoints.begin()) {
        start = std::prev(next);
    }
    const auto end = std::next(start);
    if (end == _controlPoints.end()) {
        return start->y;
    }
    // Equal x on the first two points, met only before the first point: the first point's value.
    if (end->x == start->x) {
        return start->y;
    }
    return start->y + (end->y - start->y) * (x - start->x) / (end->x - start->x);
}

void NBDynamicAttributeCurved::copyAttributesTo(NBDynamicAttribute* target) const {
    if (target == nullptr || target->getType() != getType()) {
        return;
    }
    auto* curved = static_cast<NBDynamicAttributeCurved*>(target);
    curved->_interpolationType = _interpolationType;
    curved->_spline = _spline;
    curved->_range = _range;
    curved->_controlPoints.insert(curved->_controlPoints.end(), _controlPoints.begin(), _controlPoints.end());
    curved->processControlPoints();
}

NBDynamicAttributeCurved* NBDynamicAttributeCurved::clone() const {
    auto* copy = new (std::nothrow) NBDynamicAttributeCurved(_interpolationType);
    copyAttributesTo(copy);
    return copy;
}

void NBDynamicAttributeCurved::addControlPoint(float x, float y) {
    // A NaN x has no place in the order of the points (sorting it would break the sort's contract).
    TS_FAIL_IF(std::isnan(x) || std::isnan(y), , "nimbus: curve point (%g, %g) refused: not a number",
               double(x), double(y));
    _controlPoints.emplace_back(x, y);
}

void NBDynamicAttributeCurved::processControlPoints() {
    if (_controlPoints.empty()) {
        return;
    }
    std::sort(_controlPoints.begin(), _controlPoints.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
    _range = _controlPoints.back().x - _controlPoints.front().x;
    if (_interpolationType == InterpolationType::Spline) {
        _spline.clear();
        for (const Vec2& point : _controlPoints) {
            _spline.addPoint(Vec3(point.x, point.y, 0.0f));
        }
    }
}

} // namespace tessel
