// One key-framed channel of a skeletal clip: key times (fractions of the clip, ascending) and N floats a
// key, sampled by linear, nearest-key or spherical interpolation. N is 3 for translation and scale, 4 for
// rotation quaternions (x, y, z, w).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "base/Ref.h"
#include "math/Quaternion.h"

namespace tessel {

/// How a curve is sampled between two keys.
enum class CurveInterpolation : int32_t {
    Linear = 0,
    Nearest = 1,
    /// Quaternion curves only.
    Spherical = 2,
    /// The curve's own evaluate function.
    Custom = 3,
};

template <int N> class AnimationCurve : public Ref {
    static_assert(N == 3 || N == 4, "translation and scale have 3 floats a key, rotation 4");

public:
    /// A new autoreleased curve holding copies of `count` key times and `count` x N values; null for a
    /// count below 1 or null arrays.
    static AnimationCurve* create(const float* keyTimes, const float* values, int count) {
        if (count < 1 || !keyTimes || !values) {
            return nullptr;
        }
        auto* curve = new (std::nothrow) AnimationCurve();
        if (!curve) {
            return nullptr;
        }
        curve->_keyTimes.assign(keyTimes, keyTimes + count);
        curve->_values.assign(values, values + size_t(count) * N);
        curve->autorelease();
        return curve;
    }

    /// Writes one value (N floats) sampled at `time` into `out`. Before the first key (or at a time that is
    /// not a number, as a clip of length 0 gives) the first value, past the last key the last value.
    /// Custom without a function, or an unknown interpolation, writes nothing.
    void evaluate(float time, float* out, CurveInterpolation interpolation) const {
        const int count = getCount();
        if (count == 1 || std::isnan(time) || time <= _keyTimes.front()) {
            std::memcpy(out, _values.data(), sizeof(float) * N);
            return;
        }
        if (time >= _keyTimes.back()) {
            std::memcpy(out, _values.data() + size_t(count - 1) * N, sizeof(float) * N);
            return;
        }
        const int i = findInterval(time);
        if (i < 0) {
            return;
        }
        const float span = _keyTimes[i + 1] - _keyTimes[i];
        // Equal key times meet here only when time equals both; the later key is the one reached.
        const float f = span > 0.0f ? (time - _keyTimes[i]) / span : 1.0f;
        const float* from = _values.data() + size_t(i) * N;
        const float* to = from + N;
        switch (interpolation) {
        case CurveInterpolation::Linear:
            for (int c = 0; c < N; ++c) {
                out[c] = from[c] + f * (to[c] - from[c]);
            }
            break;
        case CurveInterpolation::Nearest:
            std::memcpy(out, std::abs(f) > 0.5f ? to : from, sizeof(float) * N);
            break;
        case CurveInterpolation::Spherical:
            if constexpr (N == 4) {
                Quaternion q;
                Quaternion::slerp(Quaternion(from[0], from[1], from[2], from[3]),
                                  Quaternion(to[0], to[1], to[2], to[3]), f, &q);
                out[0] = q.x;
                out[1] = q.y;
                out[2] = q.z;
                out[3] = q.w;
            }
            break;
        case CurveInterpolation::Custom:
            if (_evaluateFunction) {
                _evaluateFunction(time, out);
            }
            break;
        }
    }

    /// The index i of the interval with key time i <= time <= key time i + 1, by binary search over the
    /// intervals 0 to count - 2 (the last key starts none); -1 when none holds the time.
    int findInterval(float time) const {
        int low = 0;
        int high = getCount() - 2;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            if (_keyTimes[middle] <= time && time <= _keyTimes[middle + 1]) {
                return middle;
            }
            if (time < _keyTimes[middle]) {
                high = middle - 1;
            } else {
                low = middle + 1;
            }
        }
        return -1;
    }

    /// The function Custom interpolation calls with (time, out).
    void setEvaluateFunction(std::function<void(float, float*)> function) {
        _evaluateFunction = std::move(function);
    }

    int getCount() const { return int(_keyTimes.size()); }
    /// Bytes of one value: 12 for N = 3, 16 for N = 4.
    static constexpr int getComponentSize() { return int(sizeof(float)) * N; }
    float getKeyTime(int index) const { return _keyTimes[size_t(index)]; }
    /// The N floats of key `index`.
    const float* getKeyValue(int index) const { return _values.data() + size_t(index) * N; }

protected:
    AnimationCurve() = default;

    std::vector<float> _keyTimes;
    std::vector<float> _values;
    std::function<void(float, float*)> _evaluateFunction;
};

} // namespace tessel
