// The force field's calculation that evaluates the noise gradient for every particle at every frame.
#pragma once

#include "nimbus/affectors/NBForceFieldCalculationFactory.h"

namespace tessel {

class NBRealTimeForceFieldCalculationFactory : public NBForceFieldCalculationFactory {
public:
    NBRealTimeForceFieldCalculationFactory() = default;
    ~NBRealTimeForceFieldCalculationFactory() override;

    /// Keeps the settings and sets up the noise; the size is not used. A world size with a component at
    /// or below 0 keeps the mapping it had.
    void generate(unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize, double frequency,
                  double amplitude, double persistence) override;
    /// Central differences of the noise around the mapped position; outside the unit cube (its faces
    /// inside), or at a position that maps to no number, the force is (0, 0, 0).
    void determineForce(const Vec3& position, Vec3* outForce, float delta) override;
};

} // namespace tessel
