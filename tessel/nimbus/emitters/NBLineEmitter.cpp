/*
 * Spreads particles along a segment, either at random points or as a walk that advances by a
 * random step per particle. The setters and notifyRescaled feed rescale, which derives the scaled
 * values that the placing code works with. A walk keeps its distance in _increment; once that
 * reaches the scaled length, _onLine goes false and calculateRequestedParticles returns 0 until
 * notifyStart. With auto direction, initParticleDirection uses the _perpendicular that
 * initParticlePosition has just drawn, so position comes first.
 */
#include "nimbus/emitters/NBLineEmitter.h"

#include <new>

#include "nimbus/core/NBRandom.h"
#include "nimbus/core/NBVectorUtil.h"

namespace tessel {

NBLineEmitter* NBLineEmitter::create() {
    auto* emitter = new (std::nothrow) NBLineEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

NBLineEmitter::~NBLineEmitter() = default;

void NBLineEmitter::notifyStart() {
    NBEmitter::notifyStart();
    _increment = 0.0f;
    _onLine = true;
    _firstParticle = true;
}

void NBLineEmitter::notifyRescaled(const Vec3& scale) {
    NBEmitter::notifyRescaled(scale);
    rescale();
}

void NBLineEmitter::rescale() {
    const Vec3& s = _emitterScale;
    _scaledEnd.set(s.x * _end.x, s.y * _end.y, s.z * _end.z);
    // The length of the scale vector, not 1, at unit scale: the walk and the deviation are that much
    // longer than the script's numbers, and effects are tuned to it.
    const float k = s.length();
    _scaledMaxDeviation = k * _maxDeviation;
    _scaledMinIncrement = k * _minIncrement;
    // Holds the width of the step range, not its upper end. At unit scale, increments of 2 and 5
    // give a minimum of 3.46 and a width of 5.20, so steps run from 3.46 to 8.66. Equal increments
    // give a width of 0, which selects random points instead of a walk.
    _scaledMaxIncrement = k * (_maxIncrement - _minIncrement);
    _scaledLength = _scaledEnd.length();
}

unsigned int NBLineEmitter::calculateRequestedParticles(float deltaTime) {
    // The base is called even when its count is then dropped, so its own work for the frame still
    // happens.
    const unsigned int requested = NBEmitter::calculateRequestedParticles(deltaTime);
    if (_scaledMaxIncrement > 0.0f && !_onLine) {
        return 0;
    }
    return requested;
}

NBEmitter* NBLineEmitter::clone() {
    NBLineEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBLineEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    auto* line = dynamic_cast<NBLineEmitter*>(emitter);
    if (line == nullptr) {
        return;
    }
    // Only the unscaled values are copied; the copy's scaled ones follow at its next rescale,
    // through a setter or notifyRescaled.
    line->_end = _end;
    line->_minIncrement = _minIncrement;
    line->_maxIncrement = _maxIncrement;
    line->_maxDeviation = _maxDeviation;
}

void NBLineEmitter::initParticlePosition(NBParticle3D* particle) {
    if (_autoDirection || (_scaledMaxDeviation > 0.0f && !_firstParticle)) {
        const float wx = nbRandSignedFloat();
        const float wy = nbRandSignedFloat();
        const float wz = nbRandSignedFloat();
        Vec3 across;
        // A cross product with a random vector gives a random direction at right angles to the
        // line. A zero end gives a zero product, so there is no sideways direction.
        Vec3::cross(_end, Vec3(wx, wy, wz), &across);
        across.normalize();
        _perpendicular = across;
    }
    float fraction = 0.0f;
    if (_scaledMaxIncrement <= 0.0f) {
        fraction = nbRandUnitFloat();
    } else if (!_firstParticle) {
        // With an end of (10, 0, 0), increments of 2 and 5 at unit scale and a draw of 0.5, the
        // step is 6.06 and the fraction 0.61. A second such step reaches 12.12, past the length of
        // 10, and ends the walk.
        _increment += _scaledMinIncrement + nbRandUnitFloat() * _scaledMaxIncrement;
        if (_increment >= _scaledLength) {
            _onLine = false;
        }
        // A zero length would otherwise divide by zero.
        fraction = _scaledLength > 0.0f ? _increment / _scaledLength : 0.0f;
    }
    const Vec3 derived = getDerivedPosition();
    if (_scaledMaxDeviation > 0.0f && _onLine) {
        // With a deviation, the first particle after a start sits exactly on the emitter, even
        // when points are random.
        if (_firstParticle) {
            particle->position = derived;
            particle->initialPosition = derived;
        } else {
            const Vec3 onTheLine = derived + _scaledEnd * fraction;
            particle->position = onTheLine + _perpendicular * (_scaledMaxDeviation * nbRandUnitFloat());
            // The initial position stays on the line while the position itself is moved sideways,
            // so the two differ by the deviation.
            particle->initialPosition = onTheLine;
        }
    } else {
        particle->position = derived + _scaledEnd * fraction;
        particle->initialPosition = particle->position;
    }
    _firstParticle = false;
}

void NBLineEmitter::initParticleDirection(NBParticle3D* particle) {
    if (!_autoDirection) {
        NBEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    particle->direction =
        angle == 0.0f ? _perpendicular : NBVectorUtil::randomDeviant(_perpendicular, _upVector, angle);
    particle->initialDirection = particle->direction;
}

// Each setter rescales at once, since particles are placed from the scaled values.
void NBLineEmitter::setEnd(const Vec3& end) {
    _end = end;
    rescale();
}

void NBLineEmitter::setMinIncrement(float increment) {
    _minIncrement = increment;
    rescale();
}

void NBLineEmitter::setMaxIncrement(float increment) {
    _maxIncrement = increment;
    rescale();
}

void NBLineEmitter::setMaxDeviation(float deviation) {
    _maxDeviation = deviation;
    rescale();
}

} // namespace tessel
