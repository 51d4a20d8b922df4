/*
 * Computes easing curves as pure functions of a time fraction, with no shared state, so calls may
 * come in any order. tweenTo turns a stored type number into one curve call and supplies the
 * elastic period where the caller gave none. An in-out curve typically rescales t to u = 2t, runs
 * a half-height in curve while u is below 1, then a shifted half-height out curve, and the two
 * meet at 0.5. The bounce curves are all built from bounceTime. bezierAt stands apart: tweenTo
 * does not use it.
 */
#include "2d/TweenFunction.h"

#include <cmath>

namespace tessel::TweenFunction {

namespace {
// Single-precision constants: the curves are computed in float, as the stored timelines were made.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kBackOvershoot = 1.70158f;
// About 2.595. The larger factor makes up for the halving in backEaseInOut, so its dip stays near
// 0.1, like that of backEaseIn.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
} // namespace

float tweenTo(float t, int tweenType, const float* easingValues) {
    switch (tweenType) {
    case kCustomEasing:
        return customEase(t, easingValues);
    case kLinear:
        return linear(t);
    case kSineEaseIn:
        return sineEaseIn(t);
    case kSineEaseOut:
        return sineEaseOut(t);
    case kSineEaseInOut:
        return sineEaseInOut(t);
    case kQuadEaseIn:
        return quadEaseIn(t);
    case kQuadEaseOut:
        return quadEaseOut(t);
    case kQuadEaseInOut:
        return quadEaseInOut(t);
    case kCubicEaseIn:
        return cubicEaseIn(t);
    case kCubicEaseOut:
        return cubicEaseOut(t);
    case kCubicEaseInOut:
        return cubicEaseInOut(t);
    case kQuartEaseIn:
        return quartEaseIn(t);
    case kQuartEaseOut:
        return quartEaseOut(t);
    case kQuartEaseInOut:
        return quartEaseInOut(t);
    case kQuintEaseIn:
        return quintEaseIn(t);
    case kQuintEaseOut:
        return quintEaseOut(t);
    case kQuintEaseInOut:
        return quintEaseInOut(t);
    case kExpoEaseIn:
        return expoEaseIn(t);
    case kExpoEaseOut:
        return expoEaseOut(t);
    case kExpoEaseInOut:
        return expoEaseInOut(t);
    case kCircEaseIn:
        return circEaseIn(t);
    case kCircEaseOut:
        return circEaseOut(t);
    case kCircEaseInOut:
        return circEaseInOut(t);
    case kElasticEaseIn:
        // Only a null array selects the default period; a stored period of 0 is passed on as it
        // is.
        return elasticEaseIn(t, easingValues ? easingValues[0] : kDefaultElasticPeriod);
    case kElasticEaseOut:
        return elasticEaseOut(t, easingValues ? easingValues[0] : kDefaultElasticPeriod);
    case kElasticEaseInOut:
        return elasticEaseInOut(t, easingValues ? easingValues[0] : kDefaultElasticPeriod);
    case kBackEaseIn:
        return backEaseIn(t);
    case kBackEaseOut:
        return backEaseOut(t);
    case kBackEaseInOut:
        return backEaseInOut(t);
    case kBounceEaseIn:
        return bounceEaseIn(t);
    case kBounceEaseOut:
        return bounceEaseOut(t);
    case kBounceEaseInOut:
        return bounceEaseInOut(t);
    default:
        return sineEaseInOut(t);
    }
}

float linear(float t) {
    return t;
}

float sineEaseIn(float t) {
    return 1.0f - std::cos(t * kHalfPi);
}

float sineEaseOut(float t) {
    return std::sin(t * kHalfPi);
}

float sineEaseInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float quadEaseIn(float t) {
    return t * t;
}

float quadEaseOut(float t) {
    // Equals 1 - (1 - t)^2: t = 0.5 gives 0.75.
    return -t * (t - 2.0f);
}

float quadEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u;
    }
    // Shifted by 1, not by 2 as in the higher powers, because the parabola is written in the form
    // of quadEaseOut. For t = 0.75, v = 0.5 and the result is 0.875.
    const float v = u - 1.0f;
    return -0.5f * (v * (v - 2.0f) - 1.0f);
}

float cubicEaseIn(float t) {
    return t * t * t;
}

float cubicEaseOut(float t) {
    const float v = t - 1.0f;
    return v * v * v + 1.0f;
}

float cubicEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u;
    }
    // v runs from -1 to 0 over the second half, so the cube rises to its end: t = 0.75 gives v =
    // -0.5 and 0.9375.
    const float v = u - 2.0f;
    return 0.5f * (v * v * v + 2.0f);
}

float quartEaseIn(float t) {
    return t * t * t * t;
}

float quartEaseOut(float t) {
    const float v = t - 1.0f;
    // An even power loses the sign of v, so the result is negated here, unlike in the cubic and
    // quintic curves.
    return -(v * v * v * v - 1.0f);
}

float quartEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u * u;
    }
    const float v = u - 2.0f;
    return -0.5f * (v * v * v * v - 2.0f);
}

float quintEaseIn(float t) {
    return t * t * t * t * t;
}

float quintEaseOut(float t) {
    const float v = t - 1.0f;
    return v * v * v * v * v + 1.0f;
}

float quintEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * u * u * u * u * u;
    }
    const float v = u - 2.0f;
    return 0.5f * (v * v * v * v * v + 2.0f);
}

float expoEaseIn(float t) {
    // The offset nearly cancels 2^-10, the power's value at t = 0, so the curve starts close to 0
    // (about -0.00002 just after it).
    return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
}

float expoEaseOut(float t) {
    // Without the exact test the end would be 1 - 2^-10, about 0.99902.
    return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}

float expoEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f));
    }
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
}

float circEaseIn(float t) {
    // Needs t within -1..1; beyond that the root's argument is negative and the result is not a
    // number.
    return -(std::sqrt(1.0f - t * t) - 1.0f);
}

float circEaseOut(float t) {
    const float v = t - 1.0f;
    return std::sqrt(1.0f - v * v);
}

float circEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
    }
    const float v = u - 2.0f;
    return 0.5f * (std::sqrt(1.0f - v * v) + 1.0f);
}

float elasticEaseIn(float t, float period) {
    // The formula alone misses 0 at the start: with period 0.3 it gives about -0.0005.
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    // A quarter period of phase puts the sine at -1 when v = 0, so the swing ends exactly on 1.
    const float s = period / 4.0f;
    const float v = t - 1.0f;
    return -std::pow(2.0f, 10.0f * v) * std::sin((v - s) * kTwoPi / period);
}

float elasticEaseOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    const float v = t * 2.0f - 1.0f;
    // Reached only when a caller passes 0 explicitly, since tweenTo replaces missing values with
    // 0.3 before the call.
    if (period == 0.0f) {
        period = kDefaultElasticPeriod * 1.5f;
    }
    const float s = period / 4.0f;
    if (v < 0.0f) {
        return -0.5f * std::pow(2.0f, 10.0f * v) * std::sin((v - s) * kTwoPi / period);
    }
    return 0.5f * std::pow(2.0f, -10.0f * v) * std::sin((v - s) * kTwoPi / period) + 1.0f;
}

float backEaseIn(float t) {
    // Negative until t passes about 0.63, lowest at about -0.1 near t = 0.42.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}

float backEaseOut(float t) {
    const float v = t - 1.0f;
    return v * v * ((kBackOvershoot + 1.0f) * v + kBackOvershoot) + 1.0f;
}

float backEaseInOut(float t) {
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return u * u * ((kBackInOutOvershoot + 1.0f) * u - kBackInOutOvershoot) / 2.0f;
    }
    const float v = u - 2.0f;
    return v * v * ((kBackInOutOvershoot + 1.0f) * v + kBackInOutOvershoot) / 2.0f + 1.0f;
}

float bounceTime(float t) {
    // The breaks are compared in double precision, the arcs computed in float.
    if (t < 1.0 / 2.75) {
        // 7.5625 is 2.75 squared, so this arc reaches 1 exactly at the break 1 / 2.75.
        return 7.5625f * t * t;
    }
    if (t < 2.0 / 2.75) {
        // Each later arc is centred between its breaks and lifted so that it touches 1 at both.
        // For t = 0.5, v is about -0.045 and the result about 0.7656.
        const float v = t - 1.5f / 2.75f;
        return 7.5625f * v * v + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        const float v = t - 2.25f / 2.75f;
        return 7.5625f * v * v + 0.9375f;
    }
    const float v = t - 2.625f / 2.75f;
    return 7.5625f * v * v + 0.984375f;
}

float bounceEaseIn(float t) {
    // Mirrors both time and value, so the small bounces come first.
    return 1.0f - bounceTime(1.0f - t);
}

float bounceEaseOut(float t) {
    return bounceTime(t);
}

float bounceEaseInOut(float t) {
    if (t < 0.5f) {
        return 0.5f * (1.0f - bounceTime(1.0f - t * 2.0f));
    }
    return 0.5f * bounceTime(t * 2.0f - 1.0f) + 0.5f;
}

float customEase(float t, const float* easingValues) {
    if (!easingValues) {
        return t;
    }
    const float r = 1.0f - t;
    // Even indices are not read: t is the Bezier parameter itself. With 0, 0, 1, 1 at the four
    // indices, t = 0.25 gives 0.140625 + 0.015625 = 0.15625.
    return easingValues[1] * r * r * r + 3.0f * easingValues[3] * t * r * r +
           3.0f * easingValues[5] * t * t * r + easingValues[7] * t * t * t;
}

float bezierAt(float a, float b, float c, float d, float t) {
    // Gives a at t = 0 and d at t = 1; b and c only pull the curve between them.
    return std::pow(1.0f - t, 3.0f) * a + 3.0f * t * std::pow(1.0f - t, 2.0f) * b +
           3.0f * t * t * (1.0f - t) * c + std::pow(t, 3.0f) * d;
}

} // namespace tessel::TweenFunction
