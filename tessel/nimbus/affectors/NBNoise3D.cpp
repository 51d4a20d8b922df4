/*
 * Computes gradient noise on a repeating lattice of 256 cells per axis and sums it over octaves.
 * initialise has to come first: until then the table holds only zeros and every lattice corner
 * gets the same gradient. After that, noise calls singleOctave once per octave with rising
 * frequency, and neither changes the object, so equal coordinates give equal results.
 */
#include "nimbus/affectors/NBNoise3D.h"

#include <cmath>

namespace tessel {

namespace {

// The permutation of the 2002 improved-noise reference.
constexpr int32_t kPermutation[] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};
// The fill loop in initialise reads exactly 256 entries, so a shorter table would be read past its
// end.
static_assert(sizeof(kPermutation) / sizeof(kPermutation[0]) == 256, "the permutation has 256 entries");

// Eases a blend weight: 0, 0.5 and 1 map to themselves, while 0.25 becomes about 0.104. The slope
// is 0 at both ends, so neighbouring cells join without a visible edge.
double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double lerp(double t, double a, double b) {
    return a + t * (b - a);
}

// The low four bits choose two of the three offsets and their signs, which stands in for a dot
// product with a gradient. A hash of 29 keeps 13, which gives z - y.
double grad(int32_t hash, double x, double y, double z) {
    const int32_t h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

} // namespace

NBNoise3D::~NBNoise3D() = default;

void NBNoise3D::initialise(uint16_t octaves, double frequency, double amplitude, double persistence) {
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    for (int i = 0; i < 256; ++i) {
        _permutation[i] = kPermutation[i];
        _permutation[i + 256] = kPermutation[i];
    }
}

double NBNoise3D::noise(double x, double y, double z) const {
    double sum = 0.0;
    double amplitude = _amplitude;
    double frequency = _frequency;
    for (uint16_t octave = 0; octave < _octaves; ++octave) {
        // With amplitude 1, persistence 0.5 and frequency 1, three octaves weigh 1, 0.5 and 0.25
        // at frequencies 1, 2 and 4.
        sum += amplitude * singleOctave(frequency * x, frequency * y, frequency * z);
        amplitude *= _persistence;
        frequency *= 2.0;
    }
    return sum;
}

double NBNoise3D::singleOctave(double x, double y, double z) const {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double fz = std::floor(z);
    // A value too large for an int has no lattice cell to speak of: no noise.
    if (!(std::fabs(fx) < 2e9 && std::fabs(fy) < 2e9 && std::fabs(fz) < 2e9)) {
        // NaN fails every comparison, so the negated test sends it here as well. Past this point
        // the conversions to int32_t are in range.
        return 0.0;
    }
    // The mask wraps negative cells too: x = -0.25 has floor -1, which becomes cell 255, and the
    // subtraction below leaves 0.75 as the position inside the cell.
    const int32_t X = static_cast<int32_t>(fx) & 255;
    const int32_t Y = static_cast<int32_t>(fy) & 255;
    const int32_t Z = static_cast<int32_t>(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x);
    const double v = fade(y);
    const double w = fade(z);
    const int32_t* P = _permutation;
    // Hashes the cell's corners one axis at a time: A and B are the two x sides, the second letter
    // picks the y side, and adding 1 picks the far z side. Table values and masked coordinates are
    // at most 255, so A + 1 and AA + 1 reach at most 511, the last index.
    const int32_t A = P[X] + Y;
    const int32_t AA = P[A] + Z;
    const int32_t AB = P[A + 1] + Z;
    const int32_t B = P[X + 1] + Y;
    const int32_t BA = P[B] + Z;
    const int32_t BB = P[B + 1] + Z;
    // Blends the eight corners along x, then y, then z. Each gradient takes the offset from its
    // own corner, hence the - 1 on the far sides.
    const double result =
        lerp(w,
             lerp(v, lerp(u, grad(P[AA], x, y, z), grad(P[BA], x - 1, y, z)),
                  lerp(u, grad(P[AB], x, y - 1, z), grad(P[BB], x - 1, y - 1, z))),
             lerp(v, lerp(u, grad(P[AA + 1], x, y, z - 1), grad(P[BA + 1], x - 1, y, z - 1)),
                  lerp(u, grad(P[AB + 1], x, y - 1, z - 1), grad(P[BB + 1], x - 1, y - 1, z - 1))));
    // At whole coordinates the weights and the near corner's offsets are all 0, so the octave adds
    // nothing there.
    return std::fabs(result);
}

} // namespace tessel
