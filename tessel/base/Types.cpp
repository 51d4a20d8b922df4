#include "base/Types.h"

#include <climits>
#include <cmath>

namespace tessel {

// Constant-initialised under GCC, so other globals may hand it out during their own start-up. clang 14
// cannot evaluate libstdc++'s string constructor at compile time (it writes an inactive union member), so
// there it is an ordinary global: nothing in the tree reads it from a static initialiser.
#if defined(__clang__)
const std::string EMPTY_STRING;
#else
constinit const std::string EMPTY_STRING;
#endif

namespace {

// The float times 255, truncated toward zero. NaN gives 0 and products past the 32-bit range saturate, so
// a stray component never reaches an undefined float-to-int conversion.
int scaledTo255(float value) {
    const float scaled = value * 255.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= 2147483648.0f) {
        return INT_MAX;
    }
    if (scaled <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(scaled);
}

uint8_t lowByteOfScaled(float value) {
    return static_cast<uint8_t>(scaledTo255(value) & 0xff);
}

float byteToUnit(uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

} // namespace

ColorRGB::ColorRGB(const ColorRGBA& color) : r(color.r), g(color.g), b(color.b) {}

bool ColorRGB::operator==(const ColorRGB& other) const {
    return r == other.r && g == other.g && b == other.b;
}

bool ColorRGB::operator!=(const ColorRGB& other) const {
    return !(*this == other);
}

ColorRGBA::ColorRGBA(const ColorRGB& color) : r(color.r), g(color.g), b(color.b), a(255) {}

ColorRGBA::ColorRGBA(const ColorRGBAF& color)
    : r(lowByteOfScaled(color.r)), g(lowByteOfScaled(color.g)), b(lowByteOfScaled(color.b)),
      a(lowByteOfScaled(color.a)) {}

bool ColorRGBA::operator==(const ColorRGBA& other) const {
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

bool ColorRGBA::operator!=(const ColorRGBA& other) const {
    return !(*this == other);
}

bool ColorRGBA::operator==(const ColorRGBAF& other) const {
    return r == scaledTo255(other.r) && g == scaledTo255(other.g) && b == scaledTo255(other.b) &&
           a == scaledTo255(other.a);
}

bool ColorRGBA::operator!=(const ColorRGBAF& other) const {
    return !(*this == other);
}

ColorRGBAF::ColorRGBAF(const ColorRGB& color)
    : r(byteToUnit(color.r)), g(byteToUnit(color.g)), b(byteToUnit(color.b)), a(1.0f) {}

ColorRGBAF::ColorRGBAF(const ColorRGBA& color)
    : r(byteToUnit(color.r)), g(byteToUnit(color.g)), b(byteToUnit(color.b)), a(byteToUnit(color.a)) {}

bool ColorRGBAF::operator==(const ColorRGBAF& other) const {
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

bool ColorRGBAF::operator!=(const ColorRGBAF& other) const {
    return !(*this == other);
}

bool ColorRGBAF::operator==(const ColorRGBA& other) const {
    return r == byteToUnit(other.r) && g == byteToUnit(other.g) && b == byteToUnit(other.b) &&
           a == byteToUnit(other.a);
}

bool ColorRGBAF::operator!=(const ColorRGBA& other) const {
    return !(*this == other);
}

} // namespace tessel
