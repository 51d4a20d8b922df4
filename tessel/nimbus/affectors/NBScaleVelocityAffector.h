// "ScaleVelocity": speeds particles up or slows them down along their own direction of travel.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBScaleVelocityAffector : public NBAffector {
public:
    /// Rate fixed at 1; autoreleased, null when memory runs out.
    static NBScaleVelocityAffector* create();
    /// Releases the rate.
    ~NBScaleVelocityAffector() override;

    /// Changes the speed by rate x dt and keeps the heading; with stop at flip, a change that would
    /// turn any component of the direction round is not made. A particle at rest has no heading and is
    /// left alone.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also gives the target a clone of the rate and both flags.
    void copyAttributesTo(NBAffector* affector) override;

    /// Takes ownership (units per second), releasing the rate held before.
    void setVelocityScale(NBDynamicAttribute* rate);
    NBDynamicAttribute* getVelocityScale() const { return _velocityScale; }
    void setSinceStartSystem(bool sinceStartSystem) { _sinceStartSystem = sinceStartSystem; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setStopAtFlip(bool stopAtFlip) { _stopAtFlip = stopAtFlip; }
    bool isStopAtFlip() const { return _stopAtFlip; }

private:
    NBScaleVelocityAffector();

    NBDynamicAttribute* _velocityScale = nullptr;
    bool _sinceStartSystem = false;
    bool _stopAtFlip = false;
};

} // namespace tessel
