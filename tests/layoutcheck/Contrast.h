// The contrast of two colours as the web's accessibility guidelines measure it: relative luminance of
// linear-light sRGB, and the ratio of two luminances.
#pragma once

#include <cstdint>

namespace tessel::layoutcheck {

/// WCAG relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const uint8_t* rgb);
/// The same of a colour given as linear channels 0..1.
double relativeLuminanceOfLinear(double r, double g, double b);
/// sRGB byte to linear light 0..1.
double linearOf(uint8_t channel);
/// (lighter + 0.05) / (darker + 0.05): 1 for equal luminances, 21 for black on white.
double contrastRatio(double luminanceA, double luminanceB);

} // namespace tessel::layoutcheck
