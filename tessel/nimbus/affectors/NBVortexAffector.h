// "Vortex": turns particle positions, directions and orientations about an axis through the affector,
// the axis following the system's orientation and the speed its clock.
#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBVortexAffector : public NBAffector {
public:
    /// Axis (0, 0, 0), speed fixed at 1 radian per second; autoreleased, null when memory runs out.
    static NBVortexAffector* create();
    /// Releases the speed.
    ~NBVortexAffector() override;

    /// This frame's rotation and the derived position it turns about. Without a technique the axis is
    /// taken as it stands and the clock as 0.
    void preUpdateAffector(float deltaTime) override;
    /// Turns the particle about the derived position; frozen particles are left alone.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also copies the rotation and the axis, and gives the target a clone of the speed.
    void copyAttributesTo(NBAffector* affector) override;

    void setRotationVector(const Vec3& axis) { _rotationVector = axis; }
    const Vec3& getRotationVector() const { return _rotationVector; }
    /// Takes ownership, releasing the value held before. Radians per second against the system's clock.
    void setRotationSpeed(NBDynamicAttribute* speed);
    NBDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    const Quaternion& getRotation() const { return _rotation; }

private:
    NBVortexAffector();

    Vec3 _rotationVector;
    Quaternion _rotation{0.0f, 0.0f, 0.0f, 1.0f};
    NBDynamicAttribute* _dynRotationSpeed = nullptr;
};

} // namespace tessel
