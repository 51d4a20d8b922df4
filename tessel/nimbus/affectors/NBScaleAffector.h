// "Scale": grows or shrinks a particle's width, height and depth, all three at one rate or each axis at
// its own.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBScaleAffector : public NBAffector {
public:
    /// Every rate fixed at 1 and unset; autoreleased, null when memory runs out.
    static NBScaleAffector* create();
    /// Releases the four rates.
    ~NBScaleAffector() override;

    /// With the all-axes rate set, every size grows by it (times the age factor and the affector's
    /// scale), floored at 0; otherwise each axis with a rate set grows by its own, and a size that would
    /// reach 0 or less, or an axis without a rate, keeps the size it had.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also gives the target clones of the four rates, then their flags.
    void copyAttributesTo(NBAffector* affector) override;

    // Each takes ownership of the rate (units per second), releasing the one held before, and marks the
    // rate as set.
    void setXScale(NBDynamicAttribute* rate);
    void setYScale(NBDynamicAttribute* rate);
    void setZScale(NBDynamicAttribute* rate);
    void setXyzScale(NBDynamicAttribute* rate);
    NBDynamicAttribute* getXScale() const { return _xScale; }
    NBDynamicAttribute* getYScale() const { return _yScale; }
    NBDynamicAttribute* getZScale() const { return _zScale; }
    NBDynamicAttribute* getXyzScale() const { return _xyzScale; }
    bool isXyzScaleSet() const { return _xyzScaleSet; }
    /// The rates are read at the system's clock instead of the particle's share of life.
    void setSinceStartSystem(bool sinceStartSystem) { _sinceStartSystem = sinceStartSystem; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }

private:
    NBScaleAffector();

    float valueOf(NBDynamicAttribute* rate, const NBParticle3D* particle) const;

    NBDynamicAttribute* _xScale = nullptr;
    NBDynamicAttribute* _yScale = nullptr;
    NBDynamicAttribute* _zScale = nullptr;
    NBDynamicAttribute* _xyzScale = nullptr;
    bool _xScaleSet = false;
    bool _yScaleSet = false;
    bool _zScaleSet = false;
    bool _xyzScaleSet = false;
    bool _sinceStartSystem = false;
};

} // namespace tessel
