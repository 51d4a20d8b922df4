// "PathFollower": moves particles along a spline through the script's points over their life; each
// frame adds the path's step, wherever the particle started.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBSimpleSpline.h"

namespace tessel {

class NBPathFollower : public NBAffector {
public:
    /// An empty path; autoreleased, null when memory runs out.
    static NBPathFollower* create();
    ~NBPathFollower() override;

    /// Moves the particle by the path's step over this frame's share of its life (times the affector's
    /// scale). No path, or a particle without life, stays put.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Replaces the target's path with this one's points.
    void copyAttributesTo(NBAffector* affector) override;

    void addPoint(const Vec3& point) { _path.addPoint(point); }
    const NBSimpleSpline& getPath() const { return _path; }

private:
    NBPathFollower() = default;

    NBSimpleSpline _path;
};

} // namespace tessel
