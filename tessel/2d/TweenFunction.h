// Easing curves: each maps a linear time fraction t in 0..1 to an eased fraction. The back and elastic
// curves leave 0..1 on purpose (overshoot); nothing is clamped. tweenTo picks a curve by the tween type
// number that timeline frames and armature tweens store in their files.
#pragma once

namespace tessel::TweenFunction {

/// Tween type numbers: -1 custom, 0 linear, then sine, quad, cubic, quart, quint, expo, circ, elastic,
/// back and bounce, each as in, out, in-out (1 to 30). Any other number gives sineEaseInOut.
enum TweenType : int {
    kCustomEasing = -1,
    kLinear = 0,
    kSineEaseIn,
    kSineEaseOut,
    kSineEaseInOut,
    kQuadEaseIn,
    kQuadEaseOut,
    kQuadEaseInOut,
    kCubicEaseIn,
    kCubicEaseOut,
    kCubicEaseInOut,
    kQuartEaseIn,
    kQuartEaseOut,
    kQuartEaseInOut,
    kQuintEaseIn,
    kQuintEaseOut,
    kQuintEaseInOut,
    kExpoEaseIn,
    kExpoEaseOut,
    kExpoEaseInOut,
    kCircEaseIn,
    kCircEaseOut,
    kCircEaseInOut,
    kElasticEaseIn,
    kElasticEaseOut,
    kElasticEaseInOut,
    kBackEaseIn,
    kBackEaseOut,
    kBackEaseInOut,
    kBounceEaseIn,
    kBounceEaseOut,
    kBounceEaseInOut,
};

/// The period of the elastic curves when none is given.
constexpr float kDefaultElasticPeriod = 0.3f;

/// The curve of the tween type at t. easingValues may be null: the custom curve (-1) reads indices 1, 3,
/// 5 and 7 of at least eight values, the elastic curves (22 to 24) read the period at index 0 (0.3
/// without values), the others ignore them.
float tweenTo(float t, int tweenType, const float* easingValues);

float linear(float t);

float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);

float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);

float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);

float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);

float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);

/// 0 at t = 0; 0.999 at t = 1 (the curve is shifted down by 0.001).
float expoEaseIn(float t);
float expoEaseOut(float t);
/// No special case at the ends: 0.5 * 2^-10 at t = 0.
float expoEaseInOut(float t);

float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);

/// t itself at 0 and 1. A period of 0 is not a curve (the result is not a number), except for the
/// in-out curve, which then uses 0.45.
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);

/// Overshoot 1.70158 (the in-out curve 1.70158 * 1.525).
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);

/// The four parabolic arcs of a ball coming to rest, 0..1.
float bounceTime(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

/// A cubic Bezier of the values at indices 1, 3, 5 and 7 (at least eight values); t without values.
float customEase(float t, const float* easingValues);

/// The cubic Bezier (1 - t)^3 a + 3 t (1 - t)^2 b + 3 t^2 (1 - t) c + t^3 d.
float bezierAt(float a, float b, float c, float d, float t);

} // namespace tessel::TweenFunction
