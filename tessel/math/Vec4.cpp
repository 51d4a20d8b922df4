#include "math/Vec4.h"

namespace tessel {

namespace {

// Raise first, then lower: with min above max the result is max, which is part of the contract.
float clampComponent(float v, float min, float max) {
    if (v < min) {
        v = min;
    }
    if (v > max) {
        v = max;
    }
    return v;
}

} // namespace

void Vec4::clamp(const Vec4& min, const Vec4& max) {
    x = clampComponent(x, min.x, max.x);
    y = clampComponent(y, min.y, max.y);
    z = clampComponent(z, min.z, max.z);
    w = clampComponent(w, min.w, max.w);
}

} // namespace tessel
