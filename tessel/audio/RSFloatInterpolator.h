// Interpolation between two floats along a linear, S-shaped or exponential curve.
#pragma once

namespace Resonar {

class RSFloatInterpolator {
public:
    /// The curve types; other values interpolate to 0.
    static constexpr int kLinear = 0;
    static constexpr int kSCurve = 1;
    static constexpr int kExponential = 2;

    RSFloatInterpolator(int interpolationType, float startValue, float endValue);

    /// The value at normalised time t; t of 1 or more gives the end value.
    float interpolate(float t) const;

    float getStart() const { return _start; }
    void setStart(float start) { _start = start; }
    float getEnd() const { return _end; }
    void setEnd(float end) { _end = end; }
    int getInterpolationType() const { return _interpolationType; }
    void setInterpolationType(int interpolationType) { _interpolationType = interpolationType; }

private:
    float _start;
    float _end;
    int _interpolationType;
};

} // namespace Resonar
