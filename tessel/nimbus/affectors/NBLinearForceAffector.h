// "LinearForce": a constant force on every particle's direction.
#pragma once

#include "nimbus/affectors/NBBaseForceAffector.h"

namespace tessel {

class NBLinearForceAffector : public NBBaseForceAffector {
public:
    /// Force (0, 0, 0), added; autoreleased, null when memory runs out.
    static NBLinearForceAffector* create();
    ~NBLinearForceAffector() override;

    /// This frame's force: the force times the frame time.
    void preUpdateAffector(float deltaTime) override;
    /// Add: direction += this frame's force x the age factor. Average: see the base.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

private:
    NBLinearForceAffector() = default;
};

} // namespace tessel
