/*
 * Interleaves three curves into one flat array, ten floats a key, so that the pose of key 2 starts
 * at float 20, where getPose looks for it.
 */
#include "3d/NearestPoseTable.h"

#include <utility>

namespace tessel {

NearestPoseTable::NearestPoseTable(std::shared_ptr<const std::vector<float>> keyTimes,
                                   const AnimationCurve<3>& translation, const AnimationCurve<4>& rotation,
                                   const AnimationCurve<3>& scale)
    : _keyTimes(std::move(keyTimes)) {
    // The key times alone set the count, so each curve must hold at least that many keys.
    const int count = int(_keyTimes->size());
    _poses.reserve(size_t(count) * kPoseFloats);
    for (int key = 0; key < count; ++key) {
        const float* t = translation.getKeyValue(key);
        const float* r = rotation.getKeyValue(key);
        const float* s = scale.getKeyValue(key);
        _poses.insert(_poses.end(), {t[0], t[1], t[2], r[0], r[1], r[2], r[3], s[0], s[1], s[2]});
    }
}

} // namespace tessel
