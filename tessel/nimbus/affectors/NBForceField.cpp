/*
 * Places a force field in the world and passes the force calculation to a factory object that it
 * owns. Initialising chooses the factory and generates its field; determineForce then converts a
 * world position into the field's own coordinates and asks the factory. The setters also work
 * before a factory exists, when they only store their value.
 */
#include "nimbus/affectors/NBForceField.h"

#include <new>

#include "nimbus/affectors/NBRealTimeForceFieldCalculationFactory.h"

namespace tessel {

NBForceField::~NBForceField() {
    // Copying is deleted in the class, so this object alone frees the factory.
    delete _factory;
}

void NBForceField::initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                              uint16_t octaves, const Vec3& worldSize, double frequency, double amplitude,
                              double persistence) {
    initialise(type, forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    // Position (100, 0, 0) with a world size of 500 on each axis gives the corner (-150, -250,
    // -250).
    _forceFieldPositionBase = position - worldSize * 0.5f;
}

void NBForceField::initialise(ForceFieldType type, unsigned int forceFieldSize, uint16_t octaves,
                              const Vec3& worldSize, double frequency, double amplitude, double persistence) {
    createForceFieldCalculationFactory(type);
    if (_factory) {
        _factory->generate(forceFieldSize, octaves, worldSize, frequency, amplitude, persistence);
    }
}

void NBForceField::createForceFieldCalculationFactory(ForceFieldType type) {
    _forceFieldType = type;
    // Returning before _factory is touched keeps an earlier calculation, which initialise then
    // generates again with the new values.
    if (type == ForceFieldType::Matrix) {
        return;
    }
    // The new factory is made before the old one is deleted, so a failed allocation leaves the old
    // one in use and no dangling pointer.
    if (auto* factory = new (std::nothrow) NBRealTimeForceFieldCalculationFactory()) {
        delete _factory;
        _factory = factory;
    }
}

void NBForceField::setForceFieldType(ForceFieldType type) {
    _forceFieldType = type;
    // Without a calculation only the type is stored; initialise has to be called to create one.
    if (_factory) {
        initialise(type, _forceFieldSize, _octaves, _worldSize, _frequency, _amplitude, _persistence);
    }
}

void NBForceField::setOctaves(uint16_t octaves) {
    // The stored value is the one setForceFieldType uses when it generates again; the setters
    // below follow the same pattern.
    _octaves = octaves;
    if (_factory) {
        _factory->setOctaves(octaves);
    }
}

void NBForceField::setFrequency(double frequency) {
    _frequency = frequency;
    if (_factory) {
        _factory->setFrequency(frequency);
    }
}

void NBForceField::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    if (_factory) {
        _factory->setAmplitude(amplitude);
    }
}

void NBForceField::setPersistence(double persistence) {
    _persistence = persistence;
    if (_factory) {
        _factory->setPersistence(persistence);
    }
}

void NBForceField::setForceFieldSize(unsigned int forceFieldSize) {
    _forceFieldSize = forceFieldSize;
    if (_factory) {
        _factory->setForceFieldSize(forceFieldSize);
    }
}

void NBForceField::setWorldSize(const Vec3& worldSize) {
    _worldSize = worldSize;
    if (_factory) {
        _factory->setWorldSize(worldSize);
    }
}

void NBForceField::determineForce(const Vec3& position, Vec3* outForce, float delta) {
    *outForce = Vec3::ZERO;
    if (_factory) {
        // The factory receives an offset from the minimum corner: with the corner at (-150, -250,
        // -250), world point (100, 0, 0) becomes (250, 250, 250).
        _factory->determineForce(position - _forceFieldPositionBase, outForce, delta);
    }
}

} // namespace tessel
