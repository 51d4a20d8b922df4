/*
 * Compares a particle's position with up to three independent axis thresholds. setAxisThreshold
 * stores an axis' bound and mode and marks it as set; observe then walks the marked axes in x, y,
 * z order and stops at the first that passes.
 */
#include "nimbus/observers/NBOnPositionObserver.h"

#include <new>

namespace tessel {

NBOnPositionObserver* NBOnPositionObserver::create() {
    auto* observer = new (std::nothrow) NBOnPositionObserver();
    if (observer) {
        observer->autorelease();
    }
    return observer;
}

NBOnPositionObserver::~NBOnPositionObserver() = default;

namespace {

float axisOf(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

bool NBOnPositionObserver::observe(NBParticle3D* particle, float) {
    if (particle == nullptr) {
        return false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // An axis without a threshold must be skipped, or its stored bound would be tested as if
        // it had been asked for. With no axis set, the result is false.
        if (!_thresholdSet[axis]) {
            continue;
        }
        const float value = axisOf(particle->position, axis);
        // The scale is applied at each test, so a later scale change takes effect without setting
        // the threshold again: threshold 10 at scale 2 gives a bound of 20.
        const float bound = axisOf(_positionThreshold, axis) * axisOf(_observerScale, axis);
        // Exact equality here: positions are compared as placed, not within a tolerance.
        const bool passes = _compare[axis] == NBComparison::LessThan      ? value < bound
                            : _compare[axis] == NBComparison::GreaterThan ? value > bound
                                                                          : value == bound;
        if (passes) {
            return true;
        }
    }
    return false;
}

void NBOnPositionObserver::copyAttributesTo(NBObserver* observer) {
    NBObserver::copyAttributesTo(observer);
    if (auto* target = dynamic_cast<NBOnPositionObserver*>(observer)) {
        target->_positionThreshold = _positionThreshold;
        for (int axis = 0; axis < 3; ++axis) {
            target->_thresholdSet[axis] = _thresholdSet[axis];
            target->_compare[axis] = _compare[axis];
        }
    }
}

void NBOnPositionObserver::setAxisThreshold(int axis, NBComparison compare, float threshold) {
    // Keeps the array writes below in range; without it any other index above 2 would also land in
    // z.
    if (axis < 0 || axis > 2) {
        return;
    }
    _compare[axis] = compare;
    (axis == 0 ? _positionThreshold.x : (axis == 1 ? _positionThreshold.y : _positionThreshold.z)) =
        threshold;
    _thresholdSet[axis] = true;
}

} // namespace tessel
