// The emitter of script type "SphereSurface": particles start on a sphere around the emitter, at a
// random point each; with auto direction they fly outwards.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"

namespace tessel {

class NBSphereSurfaceEmitter : public NBEmitter {
public:
    /// A new sphere of radius 10, autoreleased; null when memory runs out.
    static NBSphereSurfaceEmitter* create();

    ~NBSphereSurfaceEmitter() override;

    NBEmitter* clone() override;
    /// The base's settings, then the radius.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;
    /// With auto direction, along the point's own unit vector (spread by the angle).
    void initParticleDirection(NBParticle3D* particle) override;

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }

protected:
    NBSphereSurfaceEmitter() = default;

    float _radius = 10.0f;
    Vec3 _randomVector;
};

} // namespace tessel
