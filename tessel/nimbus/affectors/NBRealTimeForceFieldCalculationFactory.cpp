/*
 * Computes a force from the noise at the moment it is asked for, with no precomputed grid.
 * generate must run first: it sets up the noise and the scale that maps world positions to the
 * unit cube, and determineForce relies on both.
 */
#include "nimbus/affectors/NBRealTimeForceFieldCalculationFactory.h"

namespace tessel {

NBRealTimeForceFieldCalculationFactory::~NBRealTimeForceFieldCalculationFactory() = default;

void NBRealTimeForceFieldCalculationFactory::generate(unsigned int, uint16_t octaves, const Vec3& worldSize,
                                                      double frequency, double amplitude,
                                                      double persistence) {
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    _noise.initialise(octaves, frequency, amplitude, persistence);
    // A box without volume maps nothing: dividing by its sides would give infinities.
    if (worldSize.x > 0.0f && worldSize.y > 0.0f && worldSize.z > 0.0f) {
        _worldSize = worldSize;
        // Stores reciprocals so that mapping is a multiplication: a side of 200 gives 0.005, and a
        // position of 50 maps to 0.25. The box starts at the origin, so negative coordinates fall
        // outside.
        _mapScale = Vec3(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
    }
}

void NBRealTimeForceFieldCalculationFactory::determineForce(const Vec3& position, Vec3* outForce,
                                                            float delta) {
    _mappedPosition = Vec3(_mapScale.x * position.x, _mapScale.y * position.y, _mapScale.z * position.z);
    const Vec3& m = _mappedPosition;
    // Written so that a NaN component fails too: it is inside nothing.
    const auto inside = [](float c) { return c >= 0.0f && c <= 1.0f; };
    if (!inside(m.x) || !inside(m.y) || !inside(m.z)) {
        return;
    }
    const auto n = [this](float x, float y, float z) {
        return _noise.noise(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    };
    // The offset is in mapped units, so 0.01 on a side of 200 spans 2 world units each way. The
    // difference is not divided by the span.
    outForce->x = static_cast<float>(n(m.x + delta, m.y, m.z) - n(m.x - delta, m.y, m.z));
    outForce->y = static_cast<float>(n(m.x, m.y + delta, m.z) - n(m.x, m.y - delta, m.z));
    outForce->z = static_cast<float>(n(m.x, m.y, m.z + delta) - n(m.x, m.y, m.z - delta));
}

} // namespace tessel
