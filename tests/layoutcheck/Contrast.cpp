/*
 * Decodes sRGB bytes to linear light, weighs the three channels into one luminance and compares
 * two luminances as a ratio. The ratio sorts its arguments, so their order does not matter.
 */
#include "layoutcheck/Contrast.h"

#include <algorithm>
#include <cmath>

namespace tessel::layoutcheck {

double linearOf(uint8_t channel) {
    const double c = double(channel) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminanceOfLinear(double r, double g, double b) {
    // The weights add up to 1, so white gives 1.
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

double relativeLuminance(const uint8_t* rgb) {
    return relativeLuminanceOfLinear(linearOf(rgb[0]), linearOf(rgb[1]), linearOf(rgb[2]));
}

double contrastRatio(double luminanceA, double luminanceB) {
    const double lighter = std::max(luminanceA, luminanceB);
    const double darker = std::min(luminanceA, luminanceB);
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace tessel::layoutcheck
