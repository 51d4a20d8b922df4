// Three-dimensional improved Perlin noise summed over octaves; each octave adds the absolute value of
// the single-octave noise, so with positive amplitude and persistence the result is never negative.
#pragma once

#include <cstdint>

namespace tessel {

class NBNoise3D {
public:
    virtual ~NBNoise3D();

    /// Stores the settings and fills the permutation table.
    void initialise(uint16_t octaves, double frequency, double amplitude, double persistence);
    /// The sum over the octaves at (x, y, z); 0 with no octave.
    double noise(double x, double y, double z) const;

private:
    double singleOctave(double x, double y, double z) const;

    // The table twice over, so that every hash (at most 511) stays inside it.
    int32_t _permutation[512] = {};
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
};

} // namespace tessel
