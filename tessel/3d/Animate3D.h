// The timed action that plays one skeletal clip on a node: each frame it records the sampled pose on the
// bones it is bound to (weighted, tagged with itself) or sets it as the additional transform of the nodes
// named like the clip's bones. A second action started on a node that runs one cross-fades with it over
// a fixed transition; process-wide tables keyed by target track the running, fading-in and fading-out
// action of every node.
#pragma once

#include <utility>
#include <vector>

#include "2d/ActionInterval.h"
#include "3d/Animation3D.h"
#include "3d/AnimationCurve.h"
#include "3d/Bone3D.h"
#include "3d/NearestPoseTable.h"

namespace tessel {

class Node;

class Animate3D : public ActionInterval {
public:
    enum class State : int32_t {
        FadingIn = 0,
        FadingOut = 1,
        Running = 2,
    };

    /// Seconds two actions on one node take to cross-fade.
    static constexpr float kTransitionTime = 0.1f;

    /// A new autoreleased action playing the whole clip (retained) once, for the clip's duration, with
    /// the configuration's 3D animation quality: 1 samples every channel at its nearest key, 2 linearly
    /// (rotations spherically), 0 not at all. Null, logged, for a null clip.
    static Animate3D* create(Animation3D* animation);

    /// Leaves the cross-fade tables and releases the clip.
    ~Animate3D() override;

    /// A new action over the same clip with the same speed, weight, elapsed time, range, direction and
    /// duration; not started, without bindings or fade state.
    Animate3D* clone() const override;
    /// The clone played backwards.
    Animate3D* reverse() const override;

    /// Binds the clip's bones on a new target (bindings are kept when restarted on the same one), then
    /// either becomes the node's running action or, when another one runs there, fades in while that one
    /// fades out.
    void startWithTarget(Node* target) override;
    /// Leaves the cross-fade tables where they name this action, then clears the target.
    void stop() override;
    /// Advances the fade, then samples the clip at the fraction `time` (from its end when reversed).
    void update(float time) override;

    Animation3D* getAnimation() const { return _animation; }
    State getState() const { return _state; }
    /// The blend weight given to the bones: 0 to 1.
    float getWeight() const { return _weight; }
    float getSpeed() const { return _speed; }
    bool isReversed() const { return _reversed; }
    int getQuality() const { return _quality; }
    /// The clip's duration when the action was made, seconds.
    float getOriginInterval() const { return _baseDuration; }

    /// The action running, fading in or fading out on the node, or null. Main thread.
    static Animate3D* getRunningAction(const Node* target);
    static Animate3D* getFadingInAction(const Node* target);
    static Animate3D* getFadingOutAction(const Node* target);

    /// How many bones and nodes the action drives on its current target.
    size_t getBoneBindingCount() const { return _boneBindings.size() + _poseBindings.size(); }
    size_t getNodeBindingCount() const { return _nodeBindings.size(); }

protected:
    Animate3D() = default;

    /// Sets the interpolations the quality asks for.
    void applyQuality(int quality);
    /// Rebuilds the bindings for the target from the clip's bone names: on a 3D sprite, its skeleton's
    /// bone of the name; otherwise (or when the skeleton lacks it) the target or its first descendant in
    /// depth-first pre-order bearing the name.
    void bindTo(Node* target);
    /// Releases the bound nodes (all but the target they were found under) and forgets them.
    void releaseNodeBindings();
    /// Removes the table entries of the target that name this action.
    void leaveTables(const Node* target);

    void sampleBones(float clipTime);
    void sampleNodes(float clipTime);

    State _state = State::Running;
    Animation3D* _animation = nullptr;
    float _speed = 1.0f;
    float _weight = 1.0f;
    float _startFraction = 0.0f;
    float _spanFraction = 1.0f;
    bool _reversed = false;
    float _fadeElapsed = 0.0f;
    float _previousTime = 0.0f;
    float _baseDuration = 0.0f;
    CurveInterpolation _translationInterpolation = CurveInterpolation::Linear;
    CurveInterpolation _rotationInterpolation = CurveInterpolation::Spherical;
    CurveInterpolation _scaleInterpolation = CurveInterpolation::Linear;
    int _quality = 2;
    /// One bound bone with where its curves found the last sampled time, so the next frame's time is
    /// found next to it.
    struct BoneBinding {
        Bone3D* bone = nullptr;
        /// The bone's frame state, where a frame's first sample goes without a visit to the bone.
        Bone3D::FrameState* state = nullptr;
        const Animation3D::BoneCurves* curves = nullptr;
        /// From AnimationCurve::locate: translation, rotation, scale.
        int positions[3] = {-1, -1, -1};
        /// The bone's curves have their keys at the same times: one locate serves all three.
        bool sharesKeyTimes = false;
    };

    /// A bone whose keys the action reads from its clip's pose table (every channel at its nearest key):
    /// what a frame's sampling reads of it, two to a line where a BoneBinding takes most of one.
    struct PoseBinding {
        Bone3D::FrameState* state = nullptr;
        const NearestPoseTable* poses = nullptr;
    };

    /// Whether every channel samples its nearest key.
    bool samplesNearestKeys() const {
        return _translationInterpolation == CurveInterpolation::Nearest &&
               _rotationInterpolation == CurveInterpolation::Nearest &&
               _scaleInterpolation == CurveInterpolation::Nearest;
    }
    /// sampleBones for the bones of _poseBindings.
    void samplePoses(float clipTime);
    /// sampleBones for a bone whose curves share their key times while every channel samples its
    /// nearest key, when the bone lacks a channel (a bone with all three reads its clip's pose table).
    void sampleNearestKey(BoneBinding& binding, float clipTime);

    // Vectors rather than maps: each bone and node appears once (bone names are unique in a clip) and
    // the per-frame walk is the hot path.
    std::vector<BoneBinding> _boneBindings;
    /// The bones sampled from pose tables, and each one's bone (read only when its state already holds
    /// a sample, in a cross-fade), kept apart from the bindings since a frame reads it alone.
    std::vector<PoseBinding> _poseBindings;
    std::vector<Bone3D*> _poseBones;
    /// The hint of NearestPoseTable::nearestKey, for the pose bindings' times.
    int _poseHint = -1;
    std::vector<std::pair<Node*, const Animation3D::BoneCurves*>> _nodeBindings;
    /// The node the bindings were found under; not retained.
    Node* _boundTarget = nullptr;
};

} // namespace tessel
