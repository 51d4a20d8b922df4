/*
 * Pushes particles with a force that swings along a sine wave. preUpdateAffector must run before
 * the particles, since it advances the angle and stores the frame's vector, which updateParticle
 * then adds or averages into each direction. All particles of a frame therefore get the same push.
 */
#include "nimbus/affectors/NBSineForceAffector.h"

#include <cmath>
#include <new>

#include "base/RandomHelper.h"
#include "nimbus/core/NBParticle3D.h"

namespace tessel {

namespace {

// One full turn in radians.
constexpr double kSinePeriod = 6.283185307179586;

/// One 32-bit draw of the engine's generator, in [0, 1).
float unitDraw() {
    // The mask keeps 32 bits even if the engine's result type is wider.
    return static_cast<float>(static_cast<double>(RandomHelper::getEngine()() & 0xffffffffu) * 0x1p-32);
}

} // namespace

NBSineForceAffector* NBSineForceAffector::create() {
    auto* affector = new (std::nothrow) NBSineForceAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBSineForceAffector::~NBSineForceAffector() = default;

void NBSineForceAffector::preUpdateAffector(float deltaTime) {
    _angle += _frequency * deltaTime;
    const auto sine = static_cast<float>(std::sin(static_cast<double>(_angle)));
    _scaledVector = (_forceVector * deltaTime) * sine;
    if (static_cast<double>(_angle) > kSinePeriod) {
        // The angle restarts from 0 after the frame's vector is computed, so a new frequency takes
        // effect at the start of a cycle. With bounds of 1 and 3, a draw of 0.25 gives 1.5.
        _angle = 0.0f;
        if (_frequencyMin != _frequencyMax) {
            _frequency = _frequencyMin + (_frequencyMax - _frequencyMin) * unitDraw();
        }
    }
}

void NBSineForceAffector::updateParticle(NBParticle3D* particle, float) {
    if (_forceApplication == ForceApplication::Add) {
        particle->direction += _scaledVector;
    } else {
        applyAverage(particle);
    }
}

void NBSineForceAffector::copyAttributesTo(NBAffector* affector) {
    NBBaseForceAffector::copyAttributesTo(affector);
    auto* sine = dynamic_cast<NBSineForceAffector*>(affector);
    if (sine == nullptr || sine == this) {
        return;
    }
    sine->_frequencyMin = _frequencyMin;
    sine->_frequencyMax = _frequencyMax;
    sine->_frequency = _frequency;
    // Copying the angle as well keeps the target in phase.
    sine->_angle = _angle;
}

void NBSineForceAffector::setFrequencyMin(float frequency) {
    _frequencyMin = frequency;
    if (frequency > _frequencyMax) {
        _frequency = frequency;
    }
}

void NBSineForceAffector::setFrequencyMax(float frequency) {
    _frequencyMax = frequency;
    _frequency = frequency;
}

} // namespace tessel
