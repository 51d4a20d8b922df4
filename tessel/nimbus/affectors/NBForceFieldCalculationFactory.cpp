/*
 * Holds the noise settings common to the force field calculations and has the subclass rebuild
 * through generate when one is set. Setters store first and regenerate afterwards, because
 * regenerate passes on the stored members; several changes in a row therefore cost one full
 * generate call each.
 */
#include "nimbus/affectors/NBForceFieldCalculationFactory.h"

namespace tessel {

NBForceFieldCalculationFactory::~NBForceFieldCalculationFactory() = default;

void NBForceFieldCalculationFactory::regenerate() {
    // The size comes from the virtual getter, so a subclass that overrides it passes its own; here
    // it is 1.
    generate(getForceFieldSize(), _octaves, _worldSize, _frequency, _amplitude, _persistence);
}

void NBForceFieldCalculationFactory::setOctaves(uint16_t octaves) {
    _octaves = octaves;
    regenerate();
}

void NBForceFieldCalculationFactory::setFrequency(double frequency) {
    _frequency = frequency;
    regenerate();
}

void NBForceFieldCalculationFactory::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    regenerate();
}

void NBForceFieldCalculationFactory::setPersistence(double persistence) {
    _persistence = persistence;
    regenerate();
}

void NBForceFieldCalculationFactory::setForceFieldSize(unsigned int forceFieldSize) {
    if (forceFieldSize != 0) {
        regenerate();
    }
}

void NBForceFieldCalculationFactory::setWorldSize(const Vec3& worldSize) {
    if (!(worldSize.x > 0.0f && worldSize.y > 0.0f && worldSize.z > 0.0f)) {
        return;
    }
    _worldSize = worldSize;
    regenerate();
}

} // namespace tessel
