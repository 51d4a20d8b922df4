// One bone of a 3D model's skeleton: its rest pose, its place in the bone tree, and the pose samples that
// animation actions record each frame and that the bone blends into its local matrix.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "math/Mat4.h"
#include "math/MatrixMath.h"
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

    /// What a frame state holds of the samples recorded since the last local update.
    static constexpr uint8_t kNoSample = 0;
    static constexpr uint8_t kOneSample = 1;
    static constexpr uint8_t kManySamples = 2;

    /// What a bone reads and writes every frame, in three cache lines: the samples recorded since the last
    /// local update, then the local and the world matrix. The first sample of a frame (a playing action)
    /// stays here; a second one (a cross-fade) moves them all to the bone's own list. A skeleton keeps
    /// its bones' states side by side in one block, parents first, so that a frame's passes read them in
    /// order without touching the bones themselves.
    struct alignas(64) FrameState {
        BlendSample firstSample;
        /// What was recorded since the last local update: kNoSample, kOneSample (in firstSample) or
        /// kManySamples (two or more, all in the bone's own list).
        uint8_t recorded = 0;
        bool worldDirty = true;
        /// In a skeleton's block: the parent's index there, -1 for a root.
        int32_t parentIndex = -1;
        Mat4 localMatrix;
        Mat4 worldMatrix;
    };
    static_assert(sizeof(FrameState) == 192, "a frame state is three cache lines");

    /// The frame states of a skeleton's bones, shared by the skeleton and every bone, so that a bone that
    /// outlives its skeleton keeps its matrices.
    struct FrameStateBlock {
        /// Null states (and size 0) when the allocation fails.
        explicit FrameStateBlock(size_t count)
            : states(new (std::nothrow) FrameState[count]), size(states != nullptr ? count : 0) {}
        std::unique_ptr<FrameState[]> states;
        size_t size;
        /// Set once a bone of the block gains a child or a parent: the block's order and parent indices
        /// no longer describe the tree.
        bool treeChanged = false;
    };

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
    bool isWorldMatDirty() const { return _state->worldDirty; }
    /// The model-space matrix: when dirty, the samples are blended into the local matrix first and the
    /// result is the parent's world matrix times the local one. The reference stays valid as long as the
    /// bone lives.
    const Mat4& getWorldMat() {
        // Inline for the palette's pass, which asks every bone the skeleton has just refreshed.
        return _state->worldDirty ? computeWorldMat() : _state->worldMatrix;
    }
    /// getWorldMat on this bone, then updateWorldMat on each child in order.
    void updateWorldMat();
    /// setWorldMatDirty then updateWorldMat, in one walk of the subtree: each bone is touched once a
    /// frame instead of twice, which is most of a skeleton's cost once its bones have left the cache.
    void refreshWorldMat();

    /// Blends the samples recorded since the last call into the local matrix (translation x rotation x
    /// scale) and drops them; without samples the local matrix stays as it was.
    void updateLocalMat();
    const Mat4& getLocalMat() const { return _state->localMatrix; }

    /// Records one sample: the sample of the same tag takes the values given (null keeps its value) and
    /// the weight; otherwise a new sample with the defaults for the values not given is appended.
    void setAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                           const void* tag, float weight) {
        // The common case inline: each frame's local update drops the samples, so a playing action
        // finds the store empty and its sample is the first.
        if (_state->recorded == kNoSample) {
            recordFirstSample(translation, rotation, scale, tag, weight);
            return;
        }
        addAnimationValue(translation, rotation, scale, tag, weight);
    }
    /// setAnimationValue with all three values given, as 10 floats: translation (x, y, z), rotation
    /// (x, y, z, w), scale (x, y, z).
    void setAnimationPose(const float* pose, const void* tag, float weight) {
        if (recordFirstPose(_state, pose, tag, weight)) {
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
    /// setAnimationPose's first sample of a frame, written straight into a bone's frame state (what
    /// getFrameState gives): false, with nothing written, when the state already holds a sample, which
    /// the bone's own setAnimationPose then takes.
    static bool recordFirstPose(FrameState* state, const float* pose, const void* tag, float weight) {
        if (state->recorded != kNoSample) {
            return false;
        }
        BlendSample& sample = state->firstSample;
        std::memcpy(&sample.translation.x, pose, sizeof(sample.translation));
        std::memcpy(&sample.rotation.x, pose + 3, sizeof(sample.rotation));
        std::memcpy(&sample.scale.x, pose + 7, sizeof(sample.scale));
        sample.weight = weight;
        sample.tag = tag;
        state->recorded = kOneSample;
        return true;
    }
    /// updateLocalMat on a state holding one sample (kOneSample), without the bone: the walk over a
    /// skeleton's block takes a playing action's sample this way.
    static void takeOneSample(FrameState* state) {
        const BlendSample& sample = state->firstSample;
        // One sample (a playing action, no cross-fade) is the local pose as it is, whatever its positive
        // weight.
        if (sample.weight != 0.0f) {
            MatrixMath::translationRotationScale(&sample.translation.x, state->localMatrix.m);
        }
        state->recorded = kNoSample;
    }
    /// takeOneSample, then the world matrix: `parentWorld` times the local matrix, or the local matrix
    /// for a null parent. The walk over a skeleton's block refreshes a bone this way.
    static void takeOneSampleUnder(FrameState* state, const Mat4* parentWorld) {
        const BlendSample& sample = state->firstSample;
        if (sample.weight == 0.0f) {
            // A zero weight leaves the local matrix as it was.
            state->recorded = kNoSample;
            setWorldFromLocal(state, parentWorld);
            return;
        }
        // One pass for both matrices: the local one is not read back from its stores.
        MatrixMath::parentTimesTranslationRotationScale(parentWorld != nullptr ? parentWorld->m : nullptr,
                                                        &sample.translation.x, state->localMatrix.m,
                                                        state->worldMatrix.m);
        state->recorded = kNoSample;
    }
    /// The world matrix of a state whose local matrix is up to date.
    static void setWorldFromLocal(FrameState* state, const Mat4* parentWorld) {
        if (parentWorld != nullptr) {
            parentWorld->multiply(state->localMatrix, &state->worldMatrix);
        } else {
            state->worldMatrix = state->localMatrix;
        }
    }
    /// The samples recorded since the last local update, in recording order; valid until the next
    /// sample is recorded or the samples are consumed.
    std::span<const BlendSample> getBlendSamples() const {
        return _state->recorded == kManySamples
                   ? std::span<const BlendSample>(_moreSamples)
                   : std::span<const BlendSample>(&_state->firstSample, _state->recorded);
    }

    /// The state this bone's frame passes read and write. It lies in the block of the skeleton that made
    /// the bone (taken once, before that skeleton is handed out), or in a block of the bone's own: a
    /// pointer to it stays valid as long as the bone lives. For the engine's per-frame passes, which
    /// walk many bones without touching them.
    FrameState* getFrameState() const { return _state; }

protected:
    friend class Skeleton3D;

    Bone3D() = default;
    /// create without a frame state, for a skeleton that gives each of its new bones one from its block
    /// before anything else touches them.
    static Bone3D* createWithoutFrameState(const std::string& name);
    /// Moves this bone's state to `state`, inside `block`: the skeleton that made the bone gathers its
    /// bones' states into one block this way. The values move with it (a bone made without a state takes
    /// the fresh one as it is).
    void adoptFrameState(std::shared_ptr<FrameStateBlock> block, FrameState* state);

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
    /// The frame's first sample, with the defaults for the values not given.
    void recordFirstSample(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                           const void* tag, float weight) {
        BlendSample& sample = _state->firstSample;
        sample = BlendSample();
        takeValues(&sample, translation, rotation, scale, weight);
        sample.tag = tag;
        _state->recorded = kOneSample;
    }
    /// setAnimationValue on a state that already holds samples.
    void addAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                           const void* tag, float weight);
    /// getWorldMat on a dirty bone.
    const Mat4& computeWorldMat();
    /// refreshWorldMat on a child of `caller`, whose world matrix `callerWorld` was just computed.
    void refreshWorldMatUnder(const Bone3D& caller, const Mat4& callerWorld);
    /// Blends two or more samples into the local matrix; `total` is their weights' nonzero sum.
    void blendSamples(float total);
    /// Marks the tree of this bone's block changed: its order and parent indices no longer hold.
    void markTreeChanged() {
        if (_stateBlock != nullptr) {
            _stateBlock->treeChanged = true;
        }
    }

    // A skeleton's frame passes read and write the frame state alone; the tree links serve the walks
    // over the bones themselves (a bone outside a block, or a tree changed since its skeleton was made).
    Bone3D* _parent = nullptr;
    RefVector<Bone3D*> _childBones;
    FrameState* _state = nullptr;
    std::shared_ptr<FrameStateBlock> _stateBlock;
    // The samples of a frame with two or more (a cross-fade); kept between frames for its storage.
    std::vector<BlendSample> _moreSamples;
    Mat4 _restPose;
    std::string _name;
};

} // namespace tessel
