// The emitter of script type "Circle": particles start on a circle around the emitter, at random or
// stepping round it, in a plane turned by its normal and the technique; with auto direction they fly
// outwards.
#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"

namespace tessel {

class NBCircleEmitter : public NBEmitter {
public:
    /// A new circle of radius 100 in the x-z plane, random angles, autoreleased; null when memory runs
    /// out.
    static NBCircleEmitter* create();

    ~NBCircleEmitter() override;

    /// The base's, then the angle goes back to the one set.
    void notifyStart() override;
    NBEmitter* clone() override;
    /// The base's settings, then radius, angles, step, random flag, normal and orientation.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;
    void initParticleDirection(NBParticle3D* particle) override;

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    /// Radians added per particle when not random.
    void setStep(float step) { _step = step; }
    float getStep() const { return _step; }
    void setEmitRandom(bool emitRandom) { _emitRandom = emitRandom; }
    bool isEmitRandom() const { return _emitRandom; }
    /// The angle in radians, now and after each start.
    void setCircleAngle(float angle);
    float getCircleAngle() const { return _circleAngle; }
    /// Turns the circle's plane so that (0, 1, 0) points along `normal` (normalised first). A normal
    /// opposite to (0, 1, 0) is half a turn about x; a zero normal gives the x-z plane.
    void setNormal(const Vec3& normal);
    const Vec3& getNormal() const { return _normal; }
    const Quaternion& getOrientation() const { return _orientation; }

protected:
    NBCircleEmitter() = default;

    float _radius = 100.0f;
    float _circleAngle = 0.0f;
    float _initialCircleAngle = 0.0f;
    float _step = 0.1f;
    float _x = 0.0f;
    float _z = 0.0f;
    bool _emitRandom = true;
    Quaternion _orientation;
    Vec3 _normal;
};

} // namespace tessel
