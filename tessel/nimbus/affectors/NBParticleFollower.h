// "ParticleFollower": pulls each particle that drifted too far from the one processed before it back
// to a minimum distance behind it, so the particles string out like a chain.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBParticleFollower : public NBAffector {
public:
    /// Just below the largest float, so that a distance near the limit still compares as within it.
    static constexpr float kDefaultMaxDistance = 3.4028200e38f;

    /// Distances 10 and kDefaultMaxDistance; autoreleased, null when memory runs out.
    static NBParticleFollower* create();
    ~NBParticleFollower() override;

    /// A particle further than the minimum (and nearer than the maximum), both times the mean of the
    /// affector's scale, from the one before it moves to the minimum on the line between them. The
    /// frame's first particle only leads.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void firstParticleUpdate(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setMinDistance(float distance) { _minDistance = distance; }
    float getMinDistance() const { return _minDistance; }
    void setMaxDistance(float distance) { _maxDistance = distance; }
    float getMaxDistance() const { return _maxDistance; }

private:
    NBParticleFollower() = default;

    float _minDistance = 10.0f;
    float _maxDistance = kDefaultMaxDistance;
    Vec3 _previousPosition;
    bool _firstParticle = false;
};

} // namespace tessel
