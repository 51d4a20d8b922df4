// The calculation behind a force field: noise settings, the world size and the mapping of a position in
// the field's box onto the unit cube. A setter regenerates the calculation with the new value.
#pragma once

#include <cstdint>

#include "math/Vec3.h"
#include "nimbus/affectors/NBNoise3D.h"

namespace tessel {

class NBForceFieldCalculationFactory {
public:
    virtual ~NBForceFieldCalculationFactory();

    /// Builds the calculation from these settings.
    virtual void generate(unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize,
                          double frequency, double amplitude, double persistence) = 0;
    /// The force at `position`, relative to the box's minimum corner; `delta` is the gradient step in
    /// unit-cube coordinates.
    virtual void determineForce(const Vec3& position, Vec3* outForce, float delta) = 0;

    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    /// Always 1: no calculation here keeps a grid of that size.
    virtual unsigned int getForceFieldSize() const { return 1; }
    /// Regenerates unless the size is 0; the size itself is not kept.
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    /// A size with a component at or below 0 (or not a number) has no box and is ignored.
    virtual void setWorldSize(const Vec3& worldSize);

protected:
    NBForceFieldCalculationFactory() = default;

    void regenerate();

    NBNoise3D _noise;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _mapScale;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    Vec3 _mappedPosition;
};

} // namespace tessel
