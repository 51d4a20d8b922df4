// "Jet": an acceleration along each particle's own direction of travel, a function of its age.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBJetAffector : public NBAffector {
public:
    /// Acceleration fixed at 1; autoreleased, null when memory runs out.
    static NBJetAffector* create();
    /// Releases the acceleration.
    ~NBJetAffector() override;

    /// Stretches the direction by 1 + acceleration x dt; a particle at rest takes its initial
    /// direction times acceleration x dt.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also gives the target a clone of the acceleration.
    void copyAttributesTo(NBAffector* affector) override;

    /// Takes ownership, releasing the value held before. Per second, against the particle's time fraction.
    void setDynAcceleration(NBDynamicAttribute* acceleration);
    NBDynamicAttribute* getDynAcceleration() const { return _dynAcceleration; }

private:
    NBJetAffector();

    float _scaledAcceleration = 0.0f;
    NBDynamicAttribute* _dynAcceleration = nullptr;
};

} // namespace tessel
