// "FlockCentering": steers particles towards the centre of the flock as it stood in the last frame.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBFlockCenteringAffector : public NBAffector {
public:
    /// Autoreleased, null when memory runs out.
    static NBFlockCenteringAffector* create();
    ~NBFlockCenteringAffector() override;

    /// The centre for this frame: last frame's mean position, or the affector's derived position when
    /// last frame saw no particle.
    void preUpdateAffector(float deltaTime) override;
    /// direction += (centre - position) x dt; the particle counts towards next frame's centre.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    const Vec3& getAverage() const { return _average; }

private:
    NBFlockCenteringAffector() = default;

    Vec3 _positionSum;
    Vec3 _average;
    float _count = 0.0f;
};

} // namespace tessel
