// Number conversions the armature readers share: text as the editor writes it (decimal, "atoi"/"atof"
// style, so "12abc" reads 12 and "abc" reads 0), and frame counts clamped into int, because a file may
// hold any value and an out-of-range conversion is undefined.
#pragma once

#include <climits>
#include <cmath>
#include <cstdlib>

namespace mosaic::armature_numbers {

/// The value clamped to the range of int; NaN gives 0.
inline int clampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= double(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= double(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

/// The leading decimal integer of the text, clamped to int; 0 for none or a null text.
inline int parseInt(const char* text) {
    if (!text) {
        return 0;
    }
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

/// The leading decimal number of the text as float (out of range gives an infinity); 0 for none.
inline float parseFloat(const char* text) {
    return text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f;
}

} // namespace mosaic::armature_numbers
