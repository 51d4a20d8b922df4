/*
 * Decides how many particles are due in a frame and gives each new one its starting state. prepare
 * resolves what is emitted, notifyStart resets the run, calculateRequestedParticles turns rate and
 * elapsed time into a count, and initParticleForEmission fills in one particle. Numbers that may
 * vary are read through evaluate, which supplies the technique's clock and replaces missing or
 * non-finite values. Enabling and disabling go through setEnabled and retime, which load the
 * timers that calculateRequestedParticles counts down. The dynamic values are owned here and
 * released in the destructor, while the technique and the emitted entity are only pointed to.
 */
#include "nimbus/core/NBEmitter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "math/MathBase.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRandom.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

namespace {

constexpr float kDefaultAngleDegrees = 20.0f;
constexpr float kDefaultEmissionRate = 10.0f;
constexpr float kDefaultLifeSeconds = 3.0f;
constexpr float kDefaultMass = 1.0f;
constexpr float kDefaultVelocity = 100.0f;

// What a missing value falls back to.
constexpr float kMissingAngle = 0.0f;
// Also used when a value is not finite. It differs from the default of a new emitter: life starts
// as a fixed 3 seconds, but becomes 10 once the value is removed.
constexpr float kMissingLifeSeconds = 10.0f;
constexpr float kMissingMass = 1.0f;
constexpr float kMissingVelocity = 1.0f;
constexpr float kMissingTime = 0.0f;
constexpr float kMissingSize = 0.0f;

// The upper end of a texture range is reached: every cell from start to end inclusive can come out.
constexpr float kCellRangeReach = 0.999f;

// The table is indexed by ValueKind, so its order must match that enum. A kind beyond the table is
// logged simply as "value".
const char* valueName(uint32_t kind) {
    static constexpr const char* kNames[] = {"angle",    "emission rate", "life",         "mass",
                                             "velocity", "duration",      "repeat delay", "size"};
    return kind < std::size(kNames) ? kNames[kind] : "value";
}

} // namespace

// A make that runs out of memory leaves null in its slot, which later reads treat as a missing
// value. Duration, repeat delay and sizes get a value of 0 here, but their set flags stay false,
// so they have no effect until their setters run.
NBEmitter::NBEmitter()
    : _dynAngle(NBDynamicAttributeFixed::make(kDefaultAngleDegrees)),
      _dynEmissionRate(NBDynamicAttributeFixed::make(kDefaultEmissionRate)),
      _dynTotalTimeToLive(NBDynamicAttributeFixed::make(kDefaultLifeSeconds)),
      _dynParticleMass(NBDynamicAttributeFixed::make(kDefaultMass)),
      _dynVelocity(NBDynamicAttributeFixed::make(kDefaultVelocity)),
      _dynDuration(NBDynamicAttributeFixed::make(0.0f)), _dynRepeatDelay(NBDynamicAttributeFixed::make(0.0f)),
      _dynParticleAllDimensions(NBDynamicAttributeFixed::make(0.0f)),
      _dynParticleWidth(NBDynamicAttributeFixed::make(0.0f)),
      _dynParticleHeight(NBDynamicAttributeFixed::make(0.0f)),
      _dynParticleDepth(NBDynamicAttributeFixed::make(0.0f)) {}

// Every owned slot has to be in this list; a dynamic value added to the class but not here would
// leak.
NBEmitter::~NBEmitter() {
    for (NBDynamicAttribute** slot :
         {&_dynAngle, &_dynEmissionRate, &_dynTotalTimeToLive, &_dynParticleMass, &_dynVelocity,
          &_dynDuration, &_dynRepeatDelay, &_dynParticleAllDimensions, &_dynParticleWidth,
          &_dynParticleHeight, &_dynParticleDepth}) {
        TS_SAFE_RELEASE_NULL(*slot);
    }
}

void NBEmitter::updateEmitter(Particle3D*, float) {}

void NBEmitter::emit(int) {}

void NBEmitter::notifyStart() {
    _forceEmission = _initialForceEmission;
    _forceEmissionExecuted = _initialForceEmissionExecuted;
    _remainder = 0.0f;
    _durationRemain = 0.0f;
    _repeatDelayRemain = 0.0f;
    // Must come last: setEnabled calls retime, which may load the duration or the repeat delay,
    // and zeroing the timers afterwards would wipe it. If nothing has called setEnabled before,
    // this call also fixes the initial state as enabled.
    setEnabled(_initialEnabled);
}

void NBEmitter::notifyStop() {}

void NBEmitter::notifyPause() {}

void NBEmitter::notifyResume() {}

void NBEmitter::notifyRescaled(const Vec3& scale) {
    _emitterScale = scale;
}

// The search by name runs only while no entity is known, so repeated calls keep the first result
// until setEmitsName clears it. A name that matches nothing leaves the entity null, and the next
// prepare tries again.
void NBEmitter::prepare() {
    NBParticleSystem3D* technique = getTechnique();
    if (_emitsEntity == nullptr && technique != nullptr) {
        if (_emitsType == NBParticle3D::ParticleType::Technique) {
            NBParticleSystem3D* found = nullptr;
            if (NBParticleSystem3D* system = technique->getParentParticleSystem()) {
                for (Node* child : system->getChildren()) {
                    auto* sibling = dynamic_cast<NBParticleSystem3D*>(child);
                    if (sibling && sibling->getName() == _emitsName) {
                        found = sibling;
                        break;
                    }
                }
            }
            // A technique that emitted itself, or one above it in its chain of emission, would clone
            // itself without end: such an emitter emits nothing.
            if (found && technique->isInEmissionChain(found)) {
                log("nimbus: emitter '%s' of technique '%s' emits technique '%s', which is itself or emits "
                    "it: refused, the emitter emits nothing",
                    _name.c_str(), technique->getName().c_str(), _emitsName.c_str());
            } else if (found) {
                found->setMarkedForEmission(true);
                _emitsEntity = found;
            }
        } else if (_emitsType == NBParticle3D::ParticleType::Emitter) {
            if (NBEmitter* found = technique->getEmitter(_emitsName)) {
                // The mark changes how the found emitter places itself: its getDerivedPosition
                // then returns its plain position, without the technique's position, orientation
                // or scale.
                found->setMarkedForEmission(true);
                _emitsEntity = found;
            }
        }
    }
    // Gives postUpdateEmitter a starting point; without it the first movement would be measured
    // from an old or default position.
    _lastPosition = getDerivedPosition();
}

// Makes the current forced-emission choice the one that the next notifyStart restores, and clears
// both executed flags so that the single burst can go off again.
void NBEmitter::unPrepare() {
    _initialForceEmission = _forceEmission;
    _forceEmissionExecuted = false;
    _initialForceEmissionExecuted = false;
}

void NBEmitter::preUpdateEmitter(float) {}

// Runs once the frame's movement is done. The difference stored here is what makeParticleLocal
// adds to particles that follow the emitter, so it stays in force until the next call.
void NBEmitter::postUpdateEmitter(float) {
    // Taken by value, since getDerivedPosition returns a reference to a member that its next call
    // overwrites.
    const Vec3 derived = getDerivedPosition();
    _lastPositionDiff = derived - _lastPosition;
    _lastPosition = derived;
}

// A disabled emitter only counts down its repeat delay. The frame in which the delay runs out
// still returns 0, and emission resumes with the next call. An enabled emitter works out its count
// first and its duration second, so the frame in which the duration ends still emits.
unsigned int NBEmitter::calculateRequestedParticles(float deltaTime) {
    if (!_isEnabled) {
        if (_dynRepeatDelaySet) {
            _repeatDelayRemain -= deltaTime;
            if (_repeatDelayRemain <= 0.0f) {
                setEnabled(true);
            }
        }
        return 0;
    }
    unsigned int count = 0;
    if (_dynEmissionRate) {
        float rate = evaluate(_dynEmissionRate, 0.0f, ValueKind::EmissionRate);
        if (rate < 0.0f) {
            // Shares its bit with the non-finite report in evaluate, so an emitter logs a bad
            // emission rate once, whichever kind of bad it meets first.
            if ((_reportedBadValues & (1u << uint32_t(ValueKind::EmissionRate))) == 0) {
                _reportedBadValues |= 1u << uint32_t(ValueKind::EmissionRate);
                log("nimbus: emitter '%s': emission rate %g is negative: nothing is emitted", _name.c_str(),
                    double(rate));
            }
            rate = 0.0f;
        }
        // Clamped as a float first: a huge rate must not wrap round as an unsigned count.
        const auto toCount = [](float wanted) {
            return static_cast<unsigned int>(std::min(std::trunc(wanted), float(kMaxRequestedParticles)));
        };
        // A forced emission reads the rate as a plain count and ignores deltaTime: a rate of 10.7
        // gives 10 particles in one call, then none until the executed flag is cleared.
        if (_forceEmission) {
            if (!_forceEmissionExecuted) {
                count = toCount(rate);
                _forceEmissionExecuted = true;
            }
        } else {
            // The fraction is carried between frames, so low rates still emit. At 10 per second
            // and 0.016 s a frame, each frame adds 0.16; the seventh reaches 1.12, which emits one
            // particle and leaves 0.12.
            _remainder += rate * deltaTime;
            count = toCount(_remainder);
        }
        _remainder -= static_cast<float>(count);
    }
    // Expiry goes through setEnabled rather than the bare flag, because that also loads the repeat
    // delay.
    if (_dynDurationSet) {
        _durationRemain -= deltaTime;
        if (_durationRemain <= 0.0f) {
            setEnabled(false);
        }
    }
    return count;
}

// The order matters: the enabled flag and the particle system are copied before the dynamic
// values, because setDynDuration and setDynRepeatDelay re-time the copy at once, using its flag
// and its technique's clock. Timers, the carried fraction and the reported-value bits are left
// alone.
void NBEmitter::copyAttributesTo(NBEmitter* emitter) {
    if (emitter == nullptr || emitter == this) {
        return;
    }
    emitter->_name = _name;
    emitter->_emitterType = _emitterType;
    emitter->_emitsName = _emitsName;
    emitter->_emitsType = _emitsType;
    emitter->_position = _position;
    emitter->_isEnabled = _isEnabled;
    emitter->_initialEnabled = _initialEnabled;
    emitter->_initialEnabledSet = _initialEnabledSet;
    emitter->_particleDirection = _particleDirection;
    emitter->_initialParticleDirection = _initialParticleDirection;
    emitter->_particleOrientation = _particleOrientation;
    emitter->_particleOrientationRangeStart = _particleOrientationRangeStart;
    emitter->_particleOrientationRangeEnd = _particleOrientationRangeEnd;
    emitter->_particleOrientationRangeSet = _particleOrientationRangeSet;
    emitter->_markedForEmission = _markedForEmission;
    emitter->_particleSystem = _particleSystem;
    emitter->_autoDirection = _autoDirection;
    emitter->setForceEmission(_forceEmission);
    emitter->_dynDurationSet = _dynDurationSet;
    emitter->_dynRepeatDelaySet = _dynRepeatDelaySet;
    emitter->_dynParticleAllDimensionsSet = _dynParticleAllDimensionsSet;
    emitter->_dynParticleWidthSet = _dynParticleWidthSet;
    emitter->_dynParticleHeightSet = _dynParticleHeightSet;
    emitter->_dynParticleDepthSet = _dynParticleDepthSet;
    emitter->_emitterScale = _emitterScale;
    emitter->_particleColor = _particleColor;
    emitter->_particleColorRangeStart = _particleColorRangeStart;
    emitter->_particleColorRangeEnd = _particleColorRangeEnd;
    emitter->_particleColorRangeSet = _particleColorRangeSet;
    emitter->_keepLocal = _keepLocal;
    emitter->_particleTextureCoords = _particleTextureCoords;
    emitter->_particleTextureCoordsRangeStart = _particleTextureCoordsRangeStart;
    emitter->_particleTextureCoordsRangeEnd = _particleTextureCoordsRangeEnd;
    emitter->_particleTextureCoordsRangeSet = _particleTextureCoordsRangeSet;
    // The copy must find its own entity by name in its next prepare, as it may end up in another
    // technique.
    emitter->_emitsEntity = nullptr;

    replaceDynamicAttribute(&emitter->_dynEmissionRate, cloneDynamicAttribute(_dynEmissionRate));
    replaceDynamicAttribute(&emitter->_dynTotalTimeToLive, cloneDynamicAttribute(_dynTotalTimeToLive));
    replaceDynamicAttribute(&emitter->_dynVelocity, cloneDynamicAttribute(_dynVelocity));
    replaceDynamicAttribute(&emitter->_dynParticleMass, cloneDynamicAttribute(_dynParticleMass));
    replaceDynamicAttribute(&emitter->_dynAngle, cloneDynamicAttribute(_dynAngle));
    // From here on, a value that is not set is not cloned. The target keeps whatever object it
    // had, but its set flag, copied above as false, makes the emitter ignore it.
    if (_dynDurationSet) {
        emitter->setDynDuration(cloneDynamicAttribute(_dynDuration));
    }
    if (_dynRepeatDelaySet) {
        emitter->setDynRepeatDelay(cloneDynamicAttribute(_dynRepeatDelay));
    }
    if (_dynParticleAllDimensionsSet) {
        emitter->setDynParticleAllDimensions(cloneDynamicAttribute(_dynParticleAllDimensions));
    }
    if (_dynParticleWidthSet) {
        emitter->setDynParticleWidth(cloneDynamicAttribute(_dynParticleWidth));
    }
    if (_dynParticleHeightSet) {
        emitter->setDynParticleHeight(cloneDynamicAttribute(_dynParticleHeight));
    }
    if (_dynParticleDepthSet) {
        emitter->setDynParticleDepth(cloneDynamicAttribute(_dynParticleDepth));
    }
}

void NBEmitter::initParticlePosition(NBParticle3D* particle) {
    const Vec3& derived = getDerivedPosition();
    particle->position = derived;
    particle->initialPosition = derived;
    particle->lastPosition = derived;
}

// Gives a direction without speed. Its length is recorded here, before initParticleVelocity
// multiplies the same vector, so this step must run first.
void NBEmitter::initParticleDirection(NBParticle3D* particle) {
    const float angle = generateAngle();
    particle->direction = angle == 0.0f ? _particleDirection
                                        : NBVectorUtil::randomDeviant(_particleDirection, _upVector, angle);
    particle->initialDirection = particle->direction;
    particle->initialDirectionLength = particle->direction.length();
}

void NBEmitter::initParticleOrientation(NBParticle3D* particle) {
    if (_particleOrientationRangeSet) {
        // One u serves all four components, so the result lies on the line between the two ends.
        // With u = 0.25, each component is three quarters of the start and one quarter of the end.
        const auto u = static_cast<float>(nbRandUnitRandom());
        const Quaternion& a = _particleOrientationRangeStart;
        const Quaternion& b = _particleOrientationRangeEnd;
        particle->orientation.set((1.0f - u) * a.x + u * b.x, (1.0f - u) * a.y + u * b.y,
                                  (1.0f - u) * a.z + u * b.z, (1.0f - u) * a.w + u * b.w);
    } else {
        particle->orientation = _particleOrientation;
    }
    particle->initialOrientation = particle->orientation;
}

void NBEmitter::initParticleVelocity(NBParticle3D* particle) {
    const float velocity = evaluate(_dynVelocity, kMissingVelocity, ValueKind::Velocity);
    // From here on the direction also carries the speed: (0, 1, 0) with the default velocity of
    // 100 becomes (0, 100, 0). Running this step twice would multiply the speed in again.
    particle->direction *= velocity;
    particle->initialVelocity = velocity;
    particle->initialScaledDirectionLength = particle->direction.length();
}

void NBEmitter::initParticleMass(NBParticle3D* particle) {
    particle->mass = evaluate(_dynParticleMass, kMissingMass, ValueKind::Mass);
}

void NBEmitter::initParticleColor(NBParticle3D* particle) {
    if (_particleColorRangeSet) {
        const auto channel = [](float start, float end) {
            // Starts from the smaller end, so a channel's ends may be given in either order: 0.8
            // to 0.2 is drawn as 0.2 + 0.6 u.
            return static_cast<float>(std::min(start, end) + std::fabs(end - start) * nbEngineUnitRandom());
        };
        // One draw per channel, in the order red, green, blue, alpha.
        const float red = channel(_particleColorRangeStart.x, _particleColorRangeEnd.x);
        const float green = channel(_particleColorRangeStart.y, _particleColorRangeEnd.y);
        const float blue = channel(_particleColorRangeStart.z, _particleColorRangeEnd.z);
        const float alpha = channel(_particleColorRangeStart.w, _particleColorRangeEnd.w);
        // Separate locals fix the order of the draws; as calls inside the argument list they could
        // run in any order.
        particle->color = Vec4(red, green, blue, alpha);
    } else {
        particle->color = _particleColor;
    }
    particle->initialColor = particle->color;
}

void NBEmitter::initParticleTextureCoords(NBParticle3D* particle) {
    if (_particleTextureCoordsRangeSet) {
        const double start = _particleTextureCoordsRangeStart;
        const double end = _particleTextureCoordsRangeEnd;
        // The cast below drops the fraction, so the range is stretched by almost one cell. From 2
        // to 4 this is 2 + 2.999 u, which gives cells 2, 3 and 4 nearly equally often; without the
        // stretch, 4 would practically never appear.
        const double cell = start + (end + kCellRangeReach - start) * nbEngineUnitRandom();
        particle->textureCoordsCurrent = static_cast<uint16_t>(cell);
    } else {
        particle->textureCoordsCurrent = _particleTextureCoords;
    }
}

void NBEmitter::calculateTotalTimeToLive(NBParticle3D* particle) {
    const float life = evaluate(_dynTotalTimeToLive, kMissingLifeSeconds, ValueKind::Life);
    particle->timeToLive = life;
    particle->totalTimeToLive = life;
}

// Picks one of three sources, in order of precedence: the common size, then the separate width,
// height and depth, then the technique's defaults. The emitter's scale is applied per axis in each
// case.
void NBEmitter::initParticleDimensions(NBParticle3D* particle) {
    const Vec3& s = _emitterScale;
    if (_dynParticleAllDimensionsSet) {
        if (_dynParticleAllDimensions) {
            const float size = evaluate(_dynParticleAllDimensions, kMissingSize, ValueKind::Size);
            particle->setOwnDimensions(size * s.x, size * s.y, size * s.z);
        }
        return;
    }
    if (_dynParticleWidthSet || _dynParticleHeightSet || _dynParticleDepthSet) {
        // Once one of the three is set, the others no longer fall back to the technique: with only
        // a width of 5 and a scale of 1, the particle becomes 5 by 0 by 0.
        const auto dimension = [this](bool set, NBDynamicAttribute* attribute) {
            return set && attribute ? evaluate(attribute, kMissingSize, ValueKind::Size) : 0.0f;
        };
        const float width = dimension(_dynParticleWidthSet, _dynParticleWidth);
        const float height = dimension(_dynParticleHeightSet, _dynParticleHeight);
        const float depth = dimension(_dynParticleDepthSet, _dynParticleDepth);
        particle->setOwnDimensions(width * s.x, height * s.y, depth * s.z);
        return;
    }
    NBParticleSystem3D* technique = getTechnique();
    if (technique == nullptr) {
        return;
    }
    particle->width = s.x * technique->getDefaultWidth();
    particle->height = s.y * technique->getDefaultHeight();
    particle->depth = s.z * technique->getDefaultDepth();
    // The fields were written directly above, so the radius has to be brought up to date here.
    particle->calculateBoundingSphereRadius();
}

// Velocity has to follow direction, since it scales the vector that direction produced. The steps
// are virtual, so a subclass can replace one and keep the rest. Reordering them also changes which
// random draw each step receives.
void NBEmitter::initParticleForEmission(NBParticle3D* particle) {
    particle->parentEmitter = this;
    initParticlePosition(particle);
    initParticleDirection(particle);
    initParticleVelocity(particle);
    initParticleOrientation(particle);
    initParticleMass(particle);
    initParticleColor(particle);
    initParticleTextureCoords(particle);
    calculateTotalTimeToLive(particle);
    initParticleDimensions(particle);
}

// Each call re-times, even when the flag does not change: enabling an already enabled emitter
// starts its set duration again from the full value.
void NBEmitter::setEnabled(bool enabled) {
    _isEnabled = enabled;
    if (!_initialEnabledSet) {
        _initialEnabled = enabled;
        _initialEnabledSet = true;
    }
    retime();
}

// Evaluates the timer afresh for each period, so a random duration or delay can differ from cycle
// to cycle. With a duration of 2 and a delay of 1, the emitter runs for about 2 seconds, rests for
// about 1 and repeats, rounded to whole frames. A duration of 0 still leaves it enabled for the
// next calculateRequestedParticles, which emits and then disables it.
void NBEmitter::retime() {
    if (_isEnabled) {
        if (_dynDurationSet) {
            _durationRemain = evaluate(_dynDuration, kMissingTime, ValueKind::Duration);
            if (_durationRemain > 0.0f) {
                _isEnabled = true;
                _repeatDelayRemain = 0.0f;
            }
        }
    } else if (_dynRepeatDelaySet) {
        _repeatDelayRemain = evaluate(_dynRepeatDelay, kMissingTime, ValueKind::RepeatDelay);
    }
}

bool NBEmitter::isEmitterDone() const {
    // With a repeat delay set this stays false even while the emitter is disabled, because it will
    // enable itself again.
    return !_isEnabled && !_dynRepeatDelaySet;
}

const Vec3& NBEmitter::getDerivedPosition() {
    NBParticleSystem3D* technique = getTechnique();
    if (_markedForEmission || technique == nullptr) {
        _derivedPosition = _position;
        return _derivedPosition;
    }
    // The scale is applied before the rotation, so it stretches along the technique's own axes:
    // position (1, 0, 0) with scale (2, 1, 1) becomes (2, 0, 0), which is then turned and moved.
    const Vec3 scaled(_position.x * _emitterScale.x, _position.y * _emitterScale.y,
                      _position.z * _emitterScale.z);
    _derivedPosition =
        technique->getDerivedPosition() + NBVectorUtil::rotate(technique->getDerivedOrientation(), scaled);
    return _derivedPosition;
}

void NBEmitter::setDynEmissionRate(NBDynamicAttribute* rate) {
    replaceDynamicAttribute(&_dynEmissionRate, rate);
}

void NBEmitter::setDynTotalTimeToLive(NBDynamicAttribute* life) {
    replaceDynamicAttribute(&_dynTotalTimeToLive, life);
}

void NBEmitter::setDynParticleMass(NBDynamicAttribute* mass) {
    replaceDynamicAttribute(&_dynParticleMass, mass);
}

void NBEmitter::setDynAngle(NBDynamicAttribute* angle) {
    replaceDynamicAttribute(&_dynAngle, angle);
}

void NBEmitter::setDynVelocity(NBDynamicAttribute* velocity) {
    replaceDynamicAttribute(&_dynVelocity, velocity);
}

void NBEmitter::setDynDuration(NBDynamicAttribute* duration) {
    replaceDynamicAttribute(&_dynDuration, duration);
    // The flag has to be set before retime, which skips a duration that is not set. A null
    // duration counts as set too and is read as 0.
    _dynDurationSet = true;
    retime();
}

void NBEmitter::setDynRepeatDelay(NBDynamicAttribute* repeatDelay) {
    replaceDynamicAttribute(&_dynRepeatDelay, repeatDelay);
    _dynRepeatDelaySet = true;
    // Loads the delay only if the emitter is disabled now; otherwise it is evaluated when the
    // emitter is next disabled.
    retime();
}

// Needs no re-timing, as sizes are read when a particle is initialised. A null value still counts
// as set, and so still keeps the separate dimensions and the technique's defaults from being used.
void NBEmitter::setDynParticleAllDimensions(NBDynamicAttribute* size) {
    replaceDynamicAttribute(&_dynParticleAllDimensions, size);
    _dynParticleAllDimensionsSet = true;
}

void NBEmitter::setDynParticleWidth(NBDynamicAttribute* width) {
    replaceDynamicAttribute(&_dynParticleWidth, width);
    _dynParticleWidthSet = true;
}

void NBEmitter::setDynParticleHeight(NBDynamicAttribute* height) {
    replaceDynamicAttribute(&_dynParticleHeight, height);
    _dynParticleHeightSet = true;
}

void NBEmitter::setDynParticleDepth(NBDynamicAttribute* depth) {
    replaceDynamicAttribute(&_dynParticleDepth, depth);
    _dynParticleDepthSet = true;
}

// Clears the executed flags as well, so setting this during a run lets the next enabled frame emit
// the burst again.
void NBEmitter::setForceEmission(bool forceEmission) {
    _forceEmission = forceEmission;
    _initialForceEmission = forceEmission;
    _forceEmissionExecuted = false;
    _initialForceEmissionExecuted = false;
}

void NBEmitter::setParticleDirection(const Vec3& direction) {
    _particleDirection = direction;
    // Keeps the vector as given, before the next step normalises the working copy, so the original
    // length stays readable.
    _initialParticleDirection = direction;
    _particleDirection.normalize();
    _upVector = NBVectorUtil::perpendicular(_particleDirection);
}

// One end is enough to switch from the single orientation to the range; the other end then keeps
// the value it already has. The colour and texture setters below work the same way.
void NBEmitter::setParticleOrientationRangeStart(const Quaternion& start) {
    _particleOrientationRangeStart = start;
    _particleOrientationRangeSet = true;
}

void NBEmitter::setParticleOrientationRangeEnd(const Quaternion& end) {
    _particleOrientationRangeEnd = end;
    _particleOrientationRangeSet = true;
}

// With only this end set, the other is still white with full alpha, so channels are drawn between
// the given start and 1.
void NBEmitter::setParticleColorRangeStart(const Vec4& start) {
    _particleColorRangeStart = start;
    _particleColorRangeSet = true;
}

void NBEmitter::setParticleColorRangeEnd(const Vec4& end) {
    _particleColorRangeEnd = end;
    _particleColorRangeSet = true;
}

void NBEmitter::setParticleTextureCoordsRangeStart(uint16_t start) {
    _particleTextureCoordsRangeStart = start;
    _particleTextureCoordsRangeSet = true;
}

// With only the end set, the start is still 0: an end of 3 gives cells 0 to 3.
void NBEmitter::setParticleTextureCoordsRangeEnd(uint16_t end) {
    _particleTextureCoordsRangeEnd = end;
    _particleTextureCoordsRangeSet = true;
}

void NBEmitter::setEmitsName(const std::string& name) {
    _emitsName = name;
    // prepare searches only while this is null, so without the reset the emitter would go on
    // emitting what the old name found.
    _emitsEntity = nullptr;
}

NBParticleSystem3D* NBEmitter::getTechnique() const {
    TS_ASSERT(_particleSystem == nullptr || dynamic_cast<NBParticleSystem3D*>(_particleSystem) != nullptr,
              "a Nimbus emitter was given to a system that is not a Nimbus technique");
    // The cast itself checks nothing, so the stored system must be null or really an
    // NBParticleSystem3D; using any other type through this pointer would be undefined behaviour.
    return static_cast<NBParticleSystem3D*>(_particleSystem);
}

float NBEmitter::generateAngle() {
    float angle = evaluate(_dynAngle, kMissingAngle, ValueKind::Angle) * kDegreesToRadians;
    // A fixed angle would put every particle on the same cone, so it is scaled by a random
    // fraction: 20 degrees is about 0.349 radians, and particles deviate by 0 to 0.349. Other
    // kinds of value are used as they come.
    if (_dynAngle && _dynAngle->getType() == NBDynamicAttribute::Type::Fixed) {
        angle = static_cast<float>(angle * nbRandUnitRandom());
    }
    return angle;
}

Vec3 NBEmitter::rotateByTechnique(const Vec3& v) const {
    NBParticleSystem3D* technique = getTechnique();
    return technique ? NBVectorUtil::rotate(technique->getDerivedOrientation(), v) : v;
}

// Without a technique the clock reads 0, so values that depend on time stay at their starting
// point.
float NBEmitter::evaluate(NBDynamicAttribute* attribute, float fallback, ValueKind kind) {
    NBParticleSystem3D* technique = getTechnique();
    const float clock = technique ? technique->getTimeElapsedSinceStart() : 0.0f;
    const float value = _dynamicAttributeEvaluator.calculate(attribute, clock, fallback);
    if (std::isfinite(value)) {
        return value;
    }
    // One bit per kind: Life has index 2 and so uses the value 4. Bits are never cleared and not
    // copied to clones, so each emitter reports a kind of bad value once in its lifetime, while
    // the fallback applies on every call.
    const uint32_t bit = 1u << uint32_t(kind);
    if ((_reportedBadValues & bit) == 0) {
        _reportedBadValues |= bit;
        log("nimbus: emitter '%s': %s %g at %g s is not finite: %g is used", _name.c_str(),
            valueName(uint32_t(kind)), double(value), double(clock), double(fallback));
    }
    return fallback;
}

} // namespace tessel
