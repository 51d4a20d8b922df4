// The two random sources of the Nimbus components. Emitters' colour and texture-cell ranges and random
// dynamic values draw from the engine's Mersenne-Twister; spread angles, orientation ranges and
// deviations draw from the C library's rand. Seeding either one (srand, the engine) replays an effect.
#pragma once

#include <cstdlib>

#include "base/RandomHelper.h"

namespace tessel {

/// One 32-bit draw of the engine's Mersenne-Twister times 2^-32: a double in [0, 1).
inline double nbEngineUnitRandom() {
    return static_cast<double>(RandomHelper::getEngine()()) * 0x1p-32;
}

/// rand() times 2^-31: a double in [0, 1) (glibc's RAND_MAX is 2^31 - 1). A double, since the top draws
/// would round to 1 as a float.
inline double nbRandUnitRandom() {
    static_assert(RAND_MAX == 0x7FFFFFFF, "the C library's rand must cover 31 bits");
    return static_cast<double>(std::rand()) * 0x1p-31;
}

/// nbRandUnitRandom as a float, in [0, 1].
inline float nbRandUnitFloat() {
    return static_cast<float>(nbRandUnitRandom());
}

/// 2 nbRandUnitFloat - 1 in float arithmetic, in [-1, 1].
inline float nbRandSignedFloat() {
    return 2.0f * nbRandUnitFloat() - 1.0f;
}

} // namespace tessel
