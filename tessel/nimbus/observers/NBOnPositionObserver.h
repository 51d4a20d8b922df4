// The observer of script type "OnPosition": holds when a particle passes the threshold, scaled by the
// observer's scale, on any axis that has one.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/observers/NBComparison.h"

namespace tessel {

class NBOnPositionObserver : public NBObserver {
public:
    /// A new observer with its defaults, autoreleased; null when memory runs out.
    static NBOnPositionObserver* create();

    ~NBOnPositionObserver() override;

    bool observe(NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the thresholds, their flags and modes.
    void copyAttributesTo(NBObserver* observer) override;

    /// Sets the axis' threshold and mode and switches the axis on (0 x, 1 y, 2 z; others are ignored).
    void setAxisThreshold(int axis, NBComparison compare, float threshold);
    /// Only the axis' mode (0 x, 1 y, 2 z; others are ignored); the axis stays as it was.
    void setAxisCompare(int axis, NBComparison compare) {
        if (axis >= 0 && axis <= 2) {
            _compare[axis] = compare;
        }
    }
    NBComparison getAxisCompare(int axis) const { return _compare[axis]; }
    bool isAxisThresholdSet(int axis) const { return _thresholdSet[axis]; }
    const Vec3& getPositionThreshold() const { return _positionThreshold; }

protected:
    NBOnPositionObserver() = default;

    Vec3 _positionThreshold;
    bool _thresholdSet[3] = {false, false, false};
    NBComparison _compare[3] = {NBComparison::LessThan, NBComparison::LessThan, NBComparison::LessThan};
};

} // namespace tessel
