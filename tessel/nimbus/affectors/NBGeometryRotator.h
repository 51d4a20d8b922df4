// "GeometryRotator": spins each particle's 3D orientation about the affector's axis, or, without one,
// about an axis of the particle's own drawn at emission together with a random orientation.
#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBGeometryRotator : public NBAffector {
public:
    /// Speed fixed at 10 radians per second, no axis; autoreleased, null when memory runs out.
    static NBGeometryRotator* create();
    /// Releases the speed.
    ~NBGeometryRotator() override;

    /// Turns the orientation by speed x dt, the rotation on the left.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Without an axis: a random orientation and a random axis of the particle's own. With its own
    /// rotation: the particle keeps the speed read now.
    void initParticleForEmission(NBParticle3D* particle) override;
    /// Also gives the target a clone of the speed, the axis and the flags.
    void copyAttributesTo(NBAffector* affector) override;

    void setUseOwnRotation(bool useOwnRotation) { _useOwnRotation = useOwnRotation; }
    bool isUseOwnRotation() const { return _useOwnRotation; }
    /// Takes ownership (radians per second against the particle's share of life), releasing the old.
    void setRotationSpeed(NBDynamicAttribute* speed);
    NBDynamicAttribute* getRotationSpeed() const { return _rotationSpeed; }
    void setRotationAxis(const Vec3& axis) {
        _rotationAxis = axis;
        _rotationAxisSet = true;
    }
    const Vec3& getRotationAxis() const { return _rotationAxis; }
    bool isRotationAxisSet() const { return _rotationAxisSet; }

private:
    NBGeometryRotator();

    float _scaledRotationSpeed = 0.0f;
    bool _useOwnRotation = false;
    NBDynamicAttribute* _rotationSpeed = nullptr;
    Quaternion _rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 _rotationAxis;
    bool _rotationAxisSet = false;
};

} // namespace tessel
