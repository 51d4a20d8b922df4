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
        evaluateAt(time, locate(time), out, interpolation);
    }

    /// Where `time` falls among the keys, for evaluateAt: -1 for the first key's value (before or at
    /// it, a time that is not a number, a curve of one key), count - 1 for the last key's (at or past
    /// it), otherwise the last interval i whose key time i <= time. `hint`, a position this curve gave
    /// before, is tried first with its neighbours: a clip played by fixed steps, either way, finds its
    /// position there without a search; any other time (a loop, a jump) falls back to the search.
    int locate(float time, int hint = -1) const {
        return locateAmong(_keyTimes.data(), getCount(), time, hint);
    }

    /// locate over `count` (at least 1) key times given as an array, for tables that keep the times of
    /// several curves once.
    static int locateAmong(const float* keys, int count, float time, int hint) {
        if (count == 1 || std::isnan(time) || time <= keys[0]) {
            return -1;
        }
        if (time >= keys[count - 1]) {
            return count - 1;
        }
        // From here front < time < back, so every interval below has a key after it.
        if (hint >= 0 && hint <= count - 2) {
            if (keys[hint] <= time) {
                if (time < keys[hint + 1]) {
                    return hint;
                }
                if (hint + 2 < count && time < keys[hint + 2]) {
                    return hint + 1;
                }
            } else if (hint > 0 && keys[hint - 1] <= time) {
                return hint - 1;
            }
        }
        // The first key above the time follows the interval; front < time < back keeps it inside
        // 1 .. count - 1 even for key times out of order.
        const float* above = std::upper_bound(keys, keys + count, time);
        return int(above - keys) - 1;
    }

    /// Writes the value at `time` as evaluate does, at the position locate gave for that time on this
    /// curve (or on a curve of the same key times).
    void evaluateAt(float time, int position, float* out, CurveInterpolation interpolation) const {
        const int count = getCount();
        if (position < 0 || count == 1) {
            std::memcpy(out, _values.data(), sizeof(float) * N);
            return;
        }
        if (position >= count - 1) {
            std::memcpy(out, _values.data() + size_t(count - 1) * N, sizeof(float) * N);
            return;
        }
        const int i = position;
        const float span = _keyTimes[i + 1] - _keyTimes[i];
        // Only key times out of order, or a position locate did not give, leave a span of 0 or less:
        // take the later key rather than divide by it.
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
            std::memcpy(out, nearerOf(f) ? to : from, sizeof(float) * N);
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

    /// The key whose value Nearest interpolation takes at `time`, at the position locate gave for that
    /// time on this curve (or on a curve of the same key times): evaluateAt's choice, without the copy.
    int nearestKeyAt(float time, int position) const {
        return nearestKeyAmong(_keyTimes.data(), getCount(), time, position);
    }

    /// nearestKeyAt over `count` (at least 1) key times given as an array, at the position
    /// locateAmong gave for them.
    static int nearestKeyAmong(const float* keys, int count, float time, int position) {
        if (position < 0 || count == 1) {
            return 0;
        }
        if (position >= count - 1) {
            return count - 1;
        }
        const int i = position;
        const float span = keys[i + 1] - keys[i];
        const float f = span > 0.0f ? (time - keys[i]) / span : 1.0f;
        return nearerOf(f) ? i + 1 : i;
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
    /// The key times, ascending; curves of equal key times share their locate results.
    const std::vector<float>& getKeyTimes() const { return _keyTimes; }
    /// Bytes of one value: 12 for N = 3, 16 for N = 4.
    static constexpr int getComponentSize() { return int(sizeof(float)) * N; }
    float getKeyTime(int index) const { return _keyTimes[size_t(index)]; }
    /// The N floats of key `index`.
    const float* getKeyValue(int index) const { return _values.data() + size_t(index) * N; }

protected:
    AnimationCurve() = default;

    // Whether the later key of an interval is the nearer at the fraction f through it.
    static bool nearerOf(float f) { return std::abs(f) > 0.5f; }

    std::vector<float> _keyTimes;
    std::vector<float> _values;
    std::function<void(float, float*)> _evaluateFunction;
};

} // namespace tessel
