// One bone of a 3D model's skeleton: its rest pose, its place in the bone tree, and the pose samples that
// animation actions record each frame and that the bone blends into its local matrix.
#pragma once

#include <cstring>
#include <span>
#include <string>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "base/SmallVector.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {

class Bone3D : public Ref {
public:
    /// One recorded pose of a frame, weighted, tagged with its recorder (compared by identity only).
    struct BlendSample {
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale{1.0f, 1.0f, 1.0f};
        float weight = 1.0f;
        const void* tag = nullptr;
    };
    // setAnimationPose copies the floats of each value straight in.
    static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));

    /// A new autoreleased root bone of that name with the identity rest pose.
    static Bone3D* create(const std::string& name);

    /// Releases the child bones.
    ~Bone3D() override;

    const std::string& getName() const { return _name; }

    /// The parent bone (not retained), null for a root.
    Bone3D* getParentBone() const { return _parent; }
    /// Appends and retains the bone and makes this bone its parent; nothing when it is already a child or
    /// null.
    void addChildBone(Bone3D* bone);
    size_t getChildBoneCount() const { return _childBones.size(); }
    /// The child at the index, or null past the end.
    Bone3D* getChildBoneByIndex(size_t index) const;

    /// The transform relative to the parent as the model file stores it.
    void setRestPose(const Mat4& restPose) { _restPose = restPose; }
    const Mat4& getRestPose() const { return _restPose; }
    /// Sets the local matrix to the rest pose on this bone and every descendant.
    void resetPose();

    /// Marks this bone and every descendant as needing its world matrix recomputed.
    void setWorldMatDirty(bool dirty = true);
    bool isWorldMatDirty() const { return _worldDirty; }
    /// The model-space matrix: when dirty, the samples are blended into the local matrix first and the
    /// result is the parent's world matrix times the local one. The reference stays valid as long as the
    /// bone lives.
    const Mat4& getWorldMat() {
        // Inline for the palette's pass, which asks every bone the skeleton has just refreshed.
        return _worldDirty ? computeWorldMat() : _worldMatrix;
    }
    /// getWorldMat on this bone, then updateWorldMat on each child in order.
    void updateWorldMat();
    /// setWorldMatDirty then updateWorldMat, in one walk of the subtree: each bone is touched once a
    /// frame instead of twice, which is most of a skeleton's cost once its bones have left the cache.
    void refreshWorldMat();

    /// Blends the samples recorded since the last call into the local matrix (translation x rotation x
    /// scale) and drops them; without samples the local matrix stays as it was.
    void updateLocalMat();
    const Mat4& getLocalMat() const { return _localMatrix; }

    /// Records one sample: the sample of the same tag takes the values given (null keeps its value) and
    /// the weight; otherwise a new sample with the defaults for the values not given is appended.
    void setAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                           const void* tag, float weight) {
        // The common case inline: each frame's local update drops the samples, so a playing action
        // finds the store empty and its sample is the first.
        if (_blendSamples.empty()) {
            appendSample(translation, rotation, scale, tag, weight);
            return;
        }
        addAnimationValue(translation, rotation, scale, tag, weight);
    }
    /// setAnimationValue with all three values given, as 10 floats: translation (x, y, z), rotation
    /// (x, y, z, w), scale (x, y, z).
    void setAnimationPose(const float* pose, const void* tag, float weight) {
        if (_blendSamples.empty()) {
            BlendSample sample;
            std::memcpy(&sample.translation.x, pose, sizeof(sample.translation));
            std::memcpy(&sample.rotation.x, pose + 3, sizeof(sample.rotation));
            std::memcpy(&sample.scale.x, pose + 7, sizeof(sample.scale));
            sample.weight = weight;
            sample.tag = tag;
            _blendSamples.push_back(sample);
            return;
        }
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale;
        std::memcpy(&translation.x, pose, sizeof(translation));
        std::memcpy(&rotation.x, pose + 3, sizeof(rotation));
        std::memcpy(&scale.x, pose + 7, sizeof(scale));
        addAnimationValue(&translation, &rotation, &scale, tag, weight);
    }
    /// The samples recorded since the last local update, in recording order; valid until the next
    /// sample is recorded or the samples are consumed.
    std::span<const BlendSample> getBlendSamples() const { return _blendSamples; }
    /// Asks the cache for the sample store ahead of setAnimationValue (its count and first inline
    /// sample, which may straddle two lines), for callers walking many bones.
    void prefetchBlendSamples() const {
        const char* store = reinterpret_cast<const char*>(&_blendSamples);
        __builtin_prefetch(store, 1);
        __builtin_prefetch(store + kSampleStoreHead - 1, 1);
    }
    /// Asks the cache for what refreshWorldMat reads and writes (the child list, both matrices) ahead of
    /// the walk, for a skeleton about to refresh all its bones.
    void prefetchMatrices() const {
        __builtin_prefetch(&_worldMatrix, 1);
        __builtin_prefetch(&_worldMatrix.m[15], 1);
        __builtin_prefetch(&_localMatrix.m[15], 1);
        __builtin_prefetch(&_childBones);
    }

protected:
    Bone3D() = default;

    /// Takes each value given into the sample; a null one keeps what the sample has.
    static void takeValues(BlendSample* sample, const Vec3* translation, const Quaternion* rotation,
                           const Vec3* scale, float weight) {
        if (translation != nullptr) {
            sample->translation = *translation;
        }
        if (rotation != nullptr) {
            sample->rotation = *rotation;
        }
        if (scale != nullptr) {
            sample->scale = *scale;
        }
        sample->weight = weight;
    }
    /// Appends a new sample of the tag, with the defaults for the values not given.
    void appendSample(const Vec3* translation, const Quaternion* rotation, const Vec3* scale, const void* tag,
                      float weight) {
        BlendSample sample;
        takeValues(&sample, translation, rotation, scale, weight);
        sample.tag = tag;
        _blendSamples.push_back(sample);
    }
    /// setAnimationValue on a store that already holds samples.
    void addAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                           const void* tag, float weight);
    /// getWorldMat on a dirty bone.
    const Mat4& computeWorldMat();
    /// Asks for what the walk reads next of each child, which lies elsewhere on the heap, while this
    /// bone's matrices are computed.
    void prefetchChildren() const {
        for (Bone3D* child : _childBones) {
            __builtin_prefetch(&child->_worldDirty);
            __builtin_prefetch(&child->_worldMatrix);
        }
    }
    /// refreshWorldMat on a child of `caller`, whose world matrix `callerWorld` was just computed.
    void refreshWorldMatUnder(const Bone3D& caller, const Mat4& callerWorld);
    /// Blends two or more samples into the local matrix; `total` is their weights' nonzero sum.
    void blendSamples(float total);

    // What setAnimationValue touches of the store: the count ahead of the first inline sample.
    static constexpr size_t kSampleStoreHead = sizeof(size_t) + sizeof(BlendSample);

    // What a frame reads and writes lies together from the start: the tree links, the flag and the
    // sample store (the action's pass warms these lines for the skeleton's walk), then both matrices.
    // One sample a playing action stays inside the bone; the second of a cross-fade moves the two to
    // the store's heap block for the fade. The name and the rest pose, read only when the skeleton is
    // built or reset, come last.
    Bone3D* _parent = nullptr;
    RefVector<Bone3D*> _childBones;
    bool _worldDirty = true;
    SmallVector<BlendSample, 1> _blendSamples;
    Mat4 _worldMatrix;
    Mat4 _localMatrix;
    Mat4 _restPose;
    std::string _name;
};

} // namespace tessel
