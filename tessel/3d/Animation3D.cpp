/*
 * Turns the key lists of a clip record into retained curves, one set per bone, and shares finished
 * clips through a process-wide cache. A request first looks in the cache; on a miss a new clip
 * resolves the path, loads the record through a temporary bundle, builds its curves and then
 * registers itself. The pose tables come last because they are derived from the finished curves of
 * a bone.
 */
#include "3d/Animation3D.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "3d/Animation3DCache.h"
#include "3d/AnimationClipData.h"
#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

// Flattens the keys into the two parallel arrays the curve copies: 2 keys give 2 times and 6
// floats. The result is autoreleased, so it must be retained to be kept.
AnimationCurve<3>* vec3Curve(const std::vector<Vec3KeyFrame>& keys) {
    std::vector<float> times;
    std::vector<float> values;
    times.reserve(keys.size());
    values.reserve(keys.size() * 3);
    for (const Vec3KeyFrame& key : keys) {
        times.push_back(key.time);
        values.insert(values.end(), {key.value.x, key.value.y, key.value.z});
    }
    return AnimationCurve<3>::create(times.data(), values.data(), int(keys.size()));
}

AnimationCurve<4>* quatCurve(const std::vector<QuatKeyFrame>& keys) {
    std::vector<float> times;
    std::vector<float> values;
    times.reserve(keys.size());
    values.reserve(keys.size() * 4);
    for (const QuatKeyFrame& key : keys) {
        times.push_back(key.time);
        values.insert(values.end(), {key.value.x, key.value.y, key.value.z, key.value.w});
    }
    return AnimationCurve<4>::create(times.data(), values.data(), int(keys.size()));
}

// Puts the curve (retained) in the slot; a second init of a clip replaces the curves it built before.
template <class Curve> void setCurve(Curve** slot, Curve* curve) {
    // A curve that could not be made leaves the slot as it was.
    if (!curve) {
        return;
    }
    // Retaining before the release keeps the curve alive even if the slot already holds the same
    // one.
    curve->retain();
    if (*slot) {
        (*slot)->release();
    }
    *slot = curve;
}

} // namespace

Animation3D::BoneCurves::~BoneCurves() {
    if (translationCurve) {
        translationCurve->release();
    }
    if (rotationCurve) {
        rotationCurve->release();
    }
    if (scaleCurve) {
        scaleCurve->release();
    }
}

std::string Animation3D::cacheKey(const std::string& fileName, const std::string& clipName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    // An empty clip name gives a key ending in "#", so the first clip asked for without a name and
    // the same clip asked for by name are separate entries.
    return fullPath.empty() ? std::string() : fullPath + "#" + clipName;
}

Animation3D* Animation3D::create(const std::string& fileName, const std::string& clipName) {
    const std::string key = cacheKey(fileName, clipName);
    if (!key.empty()) {
        if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(key)) {
            // The cache holds the reference here; a caller that keeps the clip must retain it.
            return cached;
        }
    }
    auto* animation = new (std::nothrow) Animation3D();
    if (!animation) {
        return nullptr;
    }
    if (!animation->initWithFile(fileName, clipName)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

Animation3D::~Animation3D() {
    for (auto& entry : _boneCurves) {
        delete entry.second;
    }
}

bool Animation3D::initWithFile(const std::string& fileName, const std::string& clipName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty()) {
        log("animation3d: clip '%s' of '%s': the file is not found", clipName.c_str(), fileName.c_str());
        return false;
    }
    // The deleter hands the bundle back on each return path below.
    std::unique_ptr<Bundle3D, void (*)(Bundle3D*)> bundle(Bundle3D::createBundle(), Bundle3D::destroyBundle);
    if (!bundle) {
        return false;
    }
    // The bundle logs what is wrong with the file or the clip.
    AnimationClipData clip;
    if (!bundle->load(fullPath) || !bundle->loadAnimationData(clipName, &clip)) {
        return false;
    }
    init(clip);
    // Added only after the curves are built, under a key put together as cacheKey does; a
    // different form would make create miss the entry.
    Animation3DCache::getInstance()->addAnimation(fullPath + "#" + clipName, this);
    return true;
}

bool Animation3D::init(const AnimationClipData& clip) {
    _duration = clip.length;
    for (const auto& [bone, keys] : clip.translationKeys) {
        BoneCurves* curves = curvesOf(bone);
        // A bone with an empty key list still gets its entry, with that channel left null.
        if (curves && !keys.empty()) {
            setCurve(&curves->translationCurve, vec3Curve(keys));
        }
    }
    for (const auto& [bone, keys] : clip.rotationKeys) {
        BoneCurves* curves = curvesOf(bone);
        if (curves && !keys.empty()) {
            setCurve(&curves->rotationCurve, quatCurve(keys));
        }
    }
    for (const auto& [bone, keys] : clip.scaleKeys) {
        BoneCurves* curves = curvesOf(bone);
        if (curves && !keys.empty()) {
            setCurve(&curves->scaleCurve, vec3Curve(keys));
        }
    }
    buildPoseTables();
    return true;
}

void Animation3D::buildPoseTables() {
    std::vector<std::shared_ptr<const std::vector<float>>> keyTimeLists;
    for (auto& entry : _boneCurves) {
        BoneCurves& curves = *entry.second;
        // Cleared first, so a repeated init cannot leave a table made from replaced curves.
        curves.nearestPoses = NearestPoseTable();
        if (!curves.translationCurve || !curves.rotationCurve || !curves.scaleCurve) {
            continue;
        }
        const std::vector<float>& times = curves.translationCurve->getKeyTimes();
        // Times are compared exactly, in count and value; a bone that differs in one key is left
        // without a table.
        if (curves.rotationCurve->getKeyTimes() != times || curves.scaleCurve->getKeyTimes() != times) {
            continue;
        }
        // Bones keyed at 0, 0.5 and 1 all point to one list, while a bone keyed at 0 and 1 gets a
        // second.
        auto shared = std::find_if(keyTimeLists.begin(), keyTimeLists.end(),
                                   [&](const auto& list) { return *list == times; });
        if (shared == keyTimeLists.end()) {
            shared =
                keyTimeLists.insert(keyTimeLists.end(), std::make_shared<const std::vector<float>>(times));
        }
        curves.nearestPoses =
            NearestPoseTable(*shared, *curves.translationCurve, *curves.rotationCurve, *curves.scaleCurve);
    }
}

// Finds or adds the bone's entry, so the three passes of init fill the same object. Null only when
// allocation fails; the destructor deletes what is stored here.
Animation3D::BoneCurves* Animation3D::curvesOf(const std::string& boneName) {
    auto it = _boneCurves.find(boneName);
    if (it != _boneCurves.end()) {
        return it->second;
    }
    auto* curves = new (std::nothrow) BoneCurves();
    if (curves) {
        _boneCurves.emplace(boneName, curves);
    }
    return curves;
}

const Animation3D::BoneCurves* Animation3D::getBoneCurveByName(const std::string& boneName) const {
    auto it = _boneCurves.find(boneName);
    return it == _boneCurves.end() ? nullptr : it->second;
}

} // namespace tessel
