// One skeletal animation clip from a model bundle: up to three key-framed curves a bone (translation,
// rotation, scale), sampled by the 3D animation action at a fraction of the clip. Clips never change
// once built and are shared through Animation3DCache.
#pragma once

#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "3d/NearestPoseTable.h"
#include "base/Ref.h"

namespace tessel {

struct AnimationClipData;

class Animation3D : public Ref {
public:
    /// The curves of one bone; a channel without keys is null. Owned by the clip, which retains the
    /// curves.
    struct BoneCurves {
        AnimationCurve<3>* translationCurve = nullptr;
        AnimationCurve<4>* rotationCurve = nullptr;
        AnimationCurve<3>* scaleCurve = nullptr;
        /// The three curves' keys side by side when the bone has all three and they key at the same
        /// times; empty otherwise.
        NearestPoseTable nearestPoses;

        BoneCurves() = default;
        BoneCurves(const BoneCurves&) = delete;
        BoneCurves& operator=(const BoneCurves&) = delete;
        /// Releases the curves.
        ~BoneCurves();
    };

    /// The clip `clipName` (the file's first clip for an empty name) of a ".t3b" or ".t3t" file. A clip
    /// already loaded under "<full path>#<clip name>" is returned as the cache keeps it; otherwise it is
    /// read, cached and returned autoreleased. Null, with a log line, when the file is not found or holds
    /// no such clip; nothing is cached then. Main thread.
    static Animation3D* create(const std::string& fileName, const std::string& clipName = "");

    /// Deletes every bone's curves.
    ~Animation3D() override;

    /// Reads the clip from the file and adds it to the cache; false, logged, when the file cannot be
    /// found or read or holds no such clip.
    bool initWithFile(const std::string& fileName, const std::string& clipName);
    /// Builds the curves from the record: a bone named in any key map gets curves, a channel without
    /// keys stays null; then each bone's pose table. Returns true.
    bool init(const AnimationClipData& clip);

    /// The bone's curves, or null when the clip does not animate it.
    const BoneCurves* getBoneCurveByName(const std::string& boneName) const;
    /// Every bone's curves, by bone name.
    const std::unordered_map<std::string, BoneCurves*>& getBoneCurves() const { return _boneCurves; }

    /// Seconds.
    float getDuration() const { return _duration; }

    /// "<full path>#<clip name>", or the empty text when the file is not found.
    static std::string cacheKey(const std::string& fileName, const std::string& clipName);

protected:
    Animation3D() = default;

    BoneCurves* curvesOf(const std::string& boneName);
    /// Builds the pose table of every bone whose three curves key at the same times, one list of key
    /// times for the bones of equal times.
    void buildPoseTables();

    std::unordered_map<std::string, BoneCurves*> _boneCurves;
    float _duration = 0.0f;
};

} // namespace tessel
