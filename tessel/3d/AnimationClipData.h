// The animation record: one skeletal clip's key lists per bone, as a model reader found them. Key times
// are fractions of the clip length (0 to 1), ascending within a list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {

struct Vec3KeyFrame {
    float time = 0.0f;
    Vec3 value;
};

struct QuatKeyFrame {
    float time = 0.0f;
    Quaternion value;
};

struct AnimationClipData {
    std::map<std::string, std::vector<Vec3KeyFrame>> translationKeys;
    std::map<std::string, std::vector<QuatKeyFrame>> rotationKeys;
    std::map<std::string, std::vector<Vec3KeyFrame>> scaleKeys;
    /// Seconds.
    float length = 0.0f;

    /// Empties the three maps; length 0.
    void reset() {
        translationKeys.clear();
        rotationKeys.clear();
        scaleKeys.clear();
        length = 0.0f;
    }
};

} // namespace tessel
