/*
 * Adds the force of a noise field to particle directions. The stored settings become a field in
 * prepare, which also records the field's base position; preUpdateAffector then offsets the field
 * from that base, and updateParticle samples it at a particle's position. The swing needs a
 * recorded base, so prepare has to come before the updates. Setters keep a value for the next
 * prepare and, unless generation is suppressed, hand it to the live field as well.
 */
#include "nimbus/affectors/NBForceFieldAffector.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "nimbus/core/NBParticle3D.h"

namespace tessel {

NBForceFieldAffector* NBForceFieldAffector::create() {
    auto* affector = new (std::nothrow) NBForceFieldAffector();
    if (affector) {
        affector->autorelease();
    }
    return affector;
}

NBForceFieldAffector::~NBForceFieldAffector() = default;

void NBForceFieldAffector::notifyStart() {
    _movementFrequencyCount = 0.0f;
}

void NBForceFieldAffector::prepare() {
    _forceField.initialise(_forceFieldType, getDerivedPosition(), _forceFieldSize, _octaves, _worldSize,
                           _frequency, _amplitude, _persistence);
    // Kept as the fixed centre of the swing: each displacement is added to this base and not to
    // the last position, so the offsets do not build up over the frames.
    _basePosition = _forceField.getForceFieldPositionBase();
}

void NBForceFieldAffector::preUpdateAffector(float deltaTime) {
    // The negated comparison also turns away a period or frame time that is not a number. A period
    // of 0.01 with a frame of 0.016 leaves the field where it is.
    if (!_movementSet || !(_movementFrequency >= deltaTime)) {
        return;
    }
    _movementFrequencyCount += deltaTime;
    if (_movementFrequencyCount > _movementFrequency) {
        // One subtraction is enough because the frame is no longer than the period: with a period
        // of 5, a count of 4.99 plus 0.02 wraps to 0.01.
        _movementFrequencyCount -= _movementFrequency;
    }
    // One full sine per period. With period 5 and movement (500, 0, 0), a count of 1.25 gives the
    // whole 500, 2.5 brings the field back to its base and 3.75 gives -500.
    const double phase = static_cast<double>(_movementFrequencyCount) * 6.283185307179586 /
                         static_cast<double>(_movementFrequency);
    _displacement = _movement * static_cast<float>(std::sin(phase));
    _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void NBForceFieldAffector::updateParticle(NBParticle3D* particle, float deltaTime) {
    _forceField.determineForce(particle->position, &_force, _delta);
    // An ignored component is dropped whatever its sign, so the particle's direction gets no push
    // along that axis.
    if (_ignoreNegativeX) {
        _force.x = 0.0f;
    }
    if (_ignoreNegativeY) {
        _force.y = 0.0f;
    }
    if (_ignoreNegativeZ) {
        _force.z = 0.0f;
    }
    // The push adds to the direction the particle already has. At the default scale of 400 and a
    // frame of 0.016 the sampled force is multiplied by 6.4.
    particle->direction += _force * (_scaleForce * deltaTime);
}

void NBForceFieldAffector::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBForceFieldAffector*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    // Plain assignments instead of the setters, so the target's live field is not touched. The
    // swing's clock, the base position and the suppression flag stay the target's own.
    target->_forceFieldType = _forceFieldType;
    target->_delta = _delta;
    target->_scaleForce = _scaleForce;
    target->_octaves = _octaves;
    target->_frequency = _frequency;
    target->_amplitude = _amplitude;
    target->_persistence = _persistence;
    target->_forceFieldSize = _forceFieldSize;
    target->_worldSize = _worldSize;
    target->_ignoreNegativeX = _ignoreNegativeX;
    target->_ignoreNegativeY = _ignoreNegativeY;
    target->_ignoreNegativeZ = _ignoreNegativeZ;
    target->_movementSet = _movementSet;
    target->_movementFrequency = _movementFrequency;
    target->_movement = _movement;
}

void NBForceFieldAffector::setForceFieldType(NBForceField::ForceFieldType type) {
    _forceFieldType = type;
    if (!_suppressGeneration) {
        _forceField.setForceFieldType(type);
    }
}

void NBForceFieldAffector::setOctaves(uint16_t octaves) {
    // The field is given the capped value too, so both hold the same number: 40 is stored and
    // passed on as 32.
    _octaves = std::min(octaves, kMaxOctaves);
    if (!_suppressGeneration) {
        _forceField.setOctaves(_octaves);
    }
}

void NBForceFieldAffector::setFrequency(double frequency) {
    _frequency = frequency;
    if (!_suppressGeneration) {
        _forceField.setFrequency(frequency);
    }
}

void NBForceFieldAffector::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    if (!_suppressGeneration) {
        _forceField.setAmplitude(amplitude);
    }
}

void NBForceFieldAffector::setPersistence(double persistence) {
    _persistence = persistence;
    if (!_suppressGeneration) {
        _forceField.setPersistence(persistence);
    }
}

void NBForceFieldAffector::setForceFieldSize(unsigned int forceFieldSize) {
    _forceFieldSize = forceFieldSize;
    if (!_suppressGeneration) {
        _forceField.setForceFieldSize(forceFieldSize);
    }
}

void NBForceFieldAffector::setWorldSize(const Vec3& worldSize) {
    // Written as a negation so that a component that is not a number is refused as well; the
    // earlier size then stays in force.
    if (!(worldSize.x > 0.0f && worldSize.y > 0.0f && worldSize.z > 0.0f)) {
        return;
    }
    _worldSize = worldSize;
    if (!_suppressGeneration) {
        _forceField.setWorldSize(worldSize);
    }
}

void NBForceFieldAffector::setMovement(const Vec3& movement) {
    _movement = movement;
    _movementSet = movement != Vec3::ZERO;
}

void NBForceFieldAffector::setMovementFrequency(float frequency) {
    _movementFrequency = frequency;
    // Shares its flag with setMovement, so the later call decides. A period of 5 set on its own
    // starts the swing with the default vector (500, 0, 0).
    _movementSet = frequency > 0.0f;
}

} // namespace tessel
