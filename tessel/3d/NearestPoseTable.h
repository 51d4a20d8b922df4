// A bone's keys laid out for nearest-key sampling, when its translation, rotation and scale curves all
// key at the same times: each key's three values side by side, so that sampling is one search of the
// times and one copy. Built by the clip from its curves; the curves stay the reference.
#pragma once

#include <memory>
#include <vector>

#include "3d/AnimationCurve.h"

namespace tessel {

class NearestPoseTable {
public:
    /// Floats of one pose: translation (x, y, z), rotation (x, y, z, w), scale (x, y, z).
    static constexpr int kPoseFloats = 10;

    NearestPoseTable() = default;

    /// The table of the three curves, which must all key at `keyTimes` (shared with other tables of
    /// the same times, so that a sampler of several bones finds a time's key once for all of them).
    NearestPoseTable(std::shared_ptr<const std::vector<float>> keyTimes, const AnimationCurve<3>& translation,
                     const AnimationCurve<4>& rotation, const AnimationCurve<3>& scale);

    /// True for a table built by the default constructor: the bone samples through its curves.
    bool isEmpty() const { return _keyTimes == nullptr; }
    /// The key times; tables of equal times share one list, so the pointer tells them apart.
    const std::vector<float>* getKeyTimes() const { return _keyTimes.get(); }

    /// The key whose values nearest-key sampling takes at `time`, what each curve's evaluate would
    /// pick; `position` is the hint of AnimationCurve::locate, updated for the next call.
    int nearestKey(float time, int* position) const {
        const float* keys = _keyTimes->data();
        const int count = int(_keyTimes->size());
        *position = AnimationCurve<3>::locateAmong(keys, count, time, *position);
        return AnimationCurve<3>::nearestKeyAmong(keys, count, time, *position);
    }
    /// The kPoseFloats floats of the key.
    const float* getPose(int key) const { return _poses.data() + size_t(key) * kPoseFloats; }

private:
    std::shared_ptr<const std::vector<float>> _keyTimes;
    std::vector<float> _poses;
};

} // namespace tessel
