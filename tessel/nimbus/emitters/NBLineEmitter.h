// The emitter of script type "Line": particles start on the segment from the emitter to its end, at
// random points, or walking from start to end in random increments once per start and then falling
// silent; a deviation puts them off the line.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"

namespace tessel {

class NBLineEmitter : public NBEmitter {
public:
    /// A new line ending at the emitter itself, no increments, no deviation, autoreleased; null when
    /// memory runs out.
    static NBLineEmitter* create();

    ~NBLineEmitter() override;

    /// The base's, then the walk starts again from the emitter.
    void notifyStart() override;
    /// The base's, then the scaled end, deviation, increments and length. The increments and the
    /// deviation scale by the length of the scale vector (the square root of 3 at unit scale).
    void notifyRescaled(const Vec3& scale) override;
    /// The base's count; none once a walk has reached the end.
    unsigned int calculateRequestedParticles(float deltaTime) override;
    NBEmitter* clone() override;
    /// The base's settings, then end, increments and deviation; the walk is not copied.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;
    void initParticleDirection(NBParticle3D* particle) override;

    /// The far end relative to the emitter.
    void setEnd(const Vec3& end);
    const Vec3& getEnd() const { return _end; }
    void setMinIncrement(float increment);
    float getMinIncrement() const { return _minIncrement; }
    void setMaxIncrement(float increment);
    float getMaxIncrement() const { return _maxIncrement; }
    void setMaxDeviation(float deviation);
    float getMaxDeviation() const { return _maxDeviation; }
    /// Distance walked since start (scaled).
    float getIncrement() const { return _increment; }
    bool isOnLine() const { return _onLine; }

protected:
    NBLineEmitter() = default;

    /// The scaled values from the unscaled ones and the emitter's scale.
    void rescale();

    Vec3 _end;
    Vec3 _perpendicular;
    float _maxDeviation = 0.0f;
    float _minIncrement = 0.0f;
    float _maxIncrement = 0.0f;
    float _increment = 0.0f;
    bool _onLine = true;
    bool _firstParticle = true;
    Vec3 _scaledEnd;
    float _scaledMaxDeviation = 0.0f;
    float _scaledMinIncrement = 0.0f;
    float _scaledMaxIncrement = 0.0f;
    float _scaledLength = 0.0f;
};

} // namespace tessel
