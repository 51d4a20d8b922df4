// The base of the Nimbus emitters: how many particles a technique emits each frame (a rate with its
// fraction carried over, a forced one-shot emission, a duration and a repeat delay) and how each emitted
// particle starts (position, direction, velocity, orientation, mass, colour, texture cell, life and size,
// each from a dynamic value evaluated at the technique's clock). It may instead emit clones of a sibling
// technique or emitter. Subclasses place and aim the particles and make copies of their own kind.
#pragma once

#include <cstdint>
#include <string>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/core/NBDynamicAttributeEvaluator.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/Particle3DEmitter.h"

namespace tessel {

class NBDynamicAttribute;
class NBParticleSystem3D;

class NBEmitter : public Particle3DEmitter {
public:
    /// Deletes the dynamic values.
    ~NBEmitter() override;

    void updateEmitter(Particle3D* particle, float deltaTime) override;
    void emit(int count) override;
    /// The technique starts: the emitter's initial enabled and forced-emission state come back and its
    /// carried fraction and timers are reset.
    virtual void notifyStart();
    virtual void notifyStop();
    virtual void notifyPause();
    virtual void notifyResume();
    /// Stores the scale positions and sizes are multiplied by.
    virtual void notifyRescaled(const Vec3& scale);
    /// The technique prepares itself: finds what the emitter emits by name (a sibling technique or an
    /// emitter of the technique, which is marked for emission) and takes the last position.
    virtual void prepare();
    /// The forced emission may happen again.
    virtual void unPrepare();
    virtual void preUpdateEmitter(float deltaTime);
    /// The movement of the derived position during the frame.
    virtual void postUpdateEmitter(float deltaTime);
    /// The particles to emit in a frame of `deltaTime` seconds. Runs the duration and repeat-delay
    /// timers, which enable and disable the emitter. A bad rate (negative or not a number) emits nothing,
    /// with a log line; the count is capped at kMaxRequestedParticles.
    virtual unsigned int calculateRequestedParticles(float deltaTime);
    /// A new emitter of the same kind with these attributes (copyAttributesTo), autoreleased.
    virtual NBEmitter* clone() = 0;
    /// Copies the emitter's settings and clones of its dynamic values; working values are not copied.
    virtual void copyAttributesTo(NBEmitter* emitter);
    virtual void initParticlePosition(NBParticle3D* particle);
    virtual void initParticleDirection(NBParticle3D* particle);
    virtual void initParticleOrientation(NBParticle3D* particle);
    virtual void initParticleVelocity(NBParticle3D* particle);
    virtual void initParticleMass(NBParticle3D* particle);
    virtual void initParticleColor(NBParticle3D* particle);
    virtual void initParticleTextureCoords(NBParticle3D* particle);
    virtual void calculateTotalTimeToLive(NBParticle3D* particle);
    virtual void initParticleDimensions(NBParticle3D* particle);
    /// Sets up a newly emitted particle: parent emitter, then the nine init steps above in order.
    virtual void initParticleForEmission(NBParticle3D* particle);

    /// Most particles one frame may ask for: more than any technique can hold.
    static constexpr unsigned int kMaxRequestedParticles = 1u << 20;

    /// Stores the flag; the first call ever also makes it the value notifyStart restores. Enabling
    /// starts a set duration; disabling starts a set repeat delay.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _isEnabled; }
    /// Disabled with no repeat delay to wait for.
    bool isEmitterDone() const;

    /// The technique's derived position plus its derived orientation applied to (position times the
    /// scale); the position itself for an emitter marked for emission. Also stored as the derived
    /// position.
    const Vec3& getDerivedPosition();
    /// With keep-local, moves the particle by the emitter's last movement and returns true; false
    /// otherwise. A null particle gives true.
    bool makeParticleLocal(NBParticle3D* particle) {
        if (particle == nullptr) {
            return true;
        }
        if (!_keepLocal) {
            return false;
        }
        particle->position += _lastPositionDiff;
        return true;
    }

    // The dynamic values belong to the emitter: a setter deletes the value it replaces (null leaves
    // the value missing, and the emitter falls back as each setter says).

    /// Particles per second; missing: no emission.
    void setDynEmissionRate(NBDynamicAttribute* rate);
    /// Life of emitted particles in seconds; missing: 10.
    void setDynTotalTimeToLive(NBDynamicAttribute* life);
    /// Missing: 1.
    void setDynParticleMass(NBDynamicAttribute* mass);
    /// Spread angle in degrees; a fixed angle is the largest spread. Missing: 0.
    void setDynAngle(NBDynamicAttribute* angle);
    /// Speed; missing: 1.
    void setDynVelocity(NBDynamicAttribute* velocity);
    /// How long the emitter stays enabled, re-timed now.
    void setDynDuration(NBDynamicAttribute* duration);
    /// How long it stays disabled before it enables itself again, re-timed now.
    void setDynRepeatDelay(NBDynamicAttribute* repeatDelay);
    /// Width, height and depth at once; missing: the size stays.
    void setDynParticleAllDimensions(NBDynamicAttribute* size);
    void setDynParticleWidth(NBDynamicAttribute* width);
    void setDynParticleHeight(NBDynamicAttribute* height);
    void setDynParticleDepth(NBDynamicAttribute* depth);
    NBDynamicAttribute* getDynEmissionRate() const { return _dynEmissionRate; }
    NBDynamicAttribute* getDynTotalTimeToLive() const { return _dynTotalTimeToLive; }
    NBDynamicAttribute* getDynParticleMass() const { return _dynParticleMass; }
    NBDynamicAttribute* getDynAngle() const { return _dynAngle; }
    NBDynamicAttribute* getDynVelocity() const { return _dynVelocity; }
    NBDynamicAttribute* getDynDuration() const { return _dynDuration; }
    NBDynamicAttribute* getDynRepeatDelay() const { return _dynRepeatDelay; }
    NBDynamicAttribute* getDynParticleAllDimensions() const { return _dynParticleAllDimensions; }
    NBDynamicAttribute* getDynParticleWidth() const { return _dynParticleWidth; }
    NBDynamicAttribute* getDynParticleHeight() const { return _dynParticleHeight; }
    NBDynamicAttribute* getDynParticleDepth() const { return _dynParticleDepth; }

    /// Emit a whole "rate" of particles once after each start instead of a rate per second.
    void setForceEmission(bool forceEmission);
    bool isForceEmission() const { return _forceEmission; }
    /// The base direction of emitted particles (normalised); also sets the up vector perpendicular to it.
    void setParticleDirection(const Vec3& direction);
    const Vec3& getParticleDirection() const { return _particleDirection; }
    const Vec3& getOriginalParticleDirection() const { return _initialParticleDirection; }
    const Vec3& getUpVector() const { return _upVector; }
    void setParticleOrientation(const Quaternion& orientation) { _particleOrientation = orientation; }
    /// Orientations are blended between the range's ends once either end is set.
    void setParticleOrientationRangeStart(const Quaternion& start);
    void setParticleOrientationRangeEnd(const Quaternion& end);
    void setParticleColor(const Vec4& color) { _particleColor = color; }
    /// Colours are drawn from the range, channel by channel, once an end is set.
    void setParticleColorRangeStart(const Vec4& start);
    void setParticleColorRangeEnd(const Vec4& end);
    void setParticleTextureCoords(uint16_t cell) { _particleTextureCoords = cell; }
    /// Cells from start to end inclusive are drawn once an end is set.
    void setParticleTextureCoordsRangeStart(uint16_t start);
    void setParticleTextureCoordsRangeEnd(uint16_t end);
    /// The name of the technique or emitter this emitter emits; forgets what the old name found.
    void setEmitsName(const std::string& name);
    const std::string& getEmitsName() const { return _emitsName; }
    void setEmitsType(NBParticle3D::ParticleType type) { _emitsType = type; }
    NBParticle3D::ParticleType getEmitsType() const { return _emitsType; }
    /// The technique or emitter found for the emits name (not retained), or null.
    Ref* getEmitsEntityPtr() const { return _emitsEntity; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    void setAutoDirection(bool autoDirection) { _autoDirection = autoDirection; }
    bool isAutoDirection() const { return _autoDirection; }
    void setMarkedForEmission(bool marked) { _markedForEmission = marked; }
    bool isMarkedForEmission() const { return _markedForEmission; }

    /// The technique that holds the emitter (not retained), or null.
    NBParticleSystem3D* getTechnique() const;
    const Vec3& getPosition() const { return _position; }
    void setPosition(const Vec3& position) { _position = position; }
    const Vec3& getEmitterScale() const { return _emitterScale; }
    /// The type word: a copy is made of the same type through the emitter manager.
    const std::string& getEmitterType() const { return _emitterType; }
    void setEmitterType(const std::string& type) { _emitterType = type; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    float getRemainder() const { return _remainder; }
    float getDurationRemain() const { return _durationRemain; }
    float getRepeatDelayRemain() const { return _repeatDelayRemain; }

protected:
    /// The defaults: angle 20, rate 10, life 3, mass 1 and velocity 100, all fixed; duration, repeat
    /// delay and sizes 0 and unset.
    NBEmitter();

    /// The spread angle in radians: the angle value, times a rand fraction when the value is fixed.
    float generateAngle();
    /// `v` turned by the technique's derived orientation (as a direction); `v` itself without a technique.
    Vec3 rotateByTechnique(const Vec3& v) const;
    /// The kinds of dynamic value, for the log line of a bad value.
    enum class ValueKind : uint32_t {
        Angle,
        EmissionRate,
        Life,
        Mass,
        Velocity,
        Duration,
        RepeatDelay,
        Size
    };
    /// The value at the technique's clock, or `fallback` when missing. A value that is not finite gives
    /// the fallback too, with one log line per kind of value and emitter.
    float evaluate(NBDynamicAttribute* attribute, float fallback, ValueKind kind);
    /// Loads the duration or the repeat delay after the enabled flag changed.
    void retime();

    Vec3 _position;
    Vec3 _lastPosition;
    Vec3 _lastPositionDiff;
    Vec3 _derivedPosition;
    Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
    std::string _emitterType;
    std::string _name;
    Vec3 _particleDirection{0.0f, 1.0f, 0.0f};
    Vec3 _initialParticleDirection{0.0f, 1.0f, 0.0f};
    Quaternion _particleOrientation;
    Quaternion _particleOrientationRangeStart;
    Quaternion _particleOrientationRangeEnd;
    bool _particleOrientationRangeSet = false;
    NBDynamicAttribute* _dynAngle = nullptr;
    NBDynamicAttribute* _dynEmissionRate = nullptr;
    std::string _emitsName;
    NBDynamicAttribute* _dynTotalTimeToLive = nullptr;
    NBDynamicAttribute* _dynParticleMass = nullptr;
    NBDynamicAttribute* _dynVelocity = nullptr;
    NBDynamicAttribute* _dynDuration = nullptr;
    NBDynamicAttribute* _dynRepeatDelay = nullptr;
    NBDynamicAttribute* _dynParticleAllDimensions = nullptr;
    bool _dynParticleAllDimensionsSet = false;
    NBDynamicAttribute* _dynParticleWidth = nullptr;
    bool _dynParticleWidthSet = false;
    NBDynamicAttribute* _dynParticleHeight = nullptr;
    bool _dynParticleHeightSet = false;
    NBDynamicAttribute* _dynParticleDepth = nullptr;
    bool _dynParticleDepthSet = false;
    Vec3 _upVector;
    float _remainder = 0.0f;
    NBDynamicAttributeEvaluator _dynamicAttributeEvaluator;
    float _durationRemain = 0.0f;
    bool _dynDurationSet = false;
    float _repeatDelayRemain = 0.0f;
    bool _dynRepeatDelaySet = false;
    bool _autoDirection = false;
    bool _forceEmission = false;
    bool _initialForceEmission = false;
    bool _forceEmissionExecuted = false;
    bool _initialForceEmissionExecuted = false;
    Vec4 _particleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _particleColorRangeStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 _particleColorRangeEnd{1.0f, 1.0f, 1.0f, 1.0f};
    bool _particleColorRangeSet = false;
    bool _keepLocal = false;
    uint16_t _particleTextureCoords = 0;
    uint16_t _particleTextureCoordsRangeStart = 0;
    uint16_t _particleTextureCoordsRangeEnd = 0;
    bool _particleTextureCoordsRangeSet = false;
    bool _initialEnabled = true;
    bool _initialEnabledSet = false;
    NBParticle3D::ParticleType _emitsType = NBParticle3D::ParticleType::Visual;
    Ref* _emitsEntity = nullptr;
    bool _markedForEmission = false;

private:
    // Kinds of value already reported as not finite: one log line each per emitter.
    uint32_t _reportedBadValues = 0;
};

} // namespace tessel
