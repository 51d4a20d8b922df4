// The tween of one bone: its own playback clock over the bone's key frames in the current movement. It
// finds the two key frames around the time, interpolates the bone's values between them with the span's
// easing, and writes them into the bone's tween frame; at each key frame it switches the bone's display,
// z-order and blend function, starts a child armature's movement and reports the frame's event to the
// animation, which delivers it later in the same update. Main thread only.
#pragma once

#include "editor-support/armature/Bone.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/ProcessBase.h"

namespace mosaic {

class ArmatureAnimation;
class MovementBoneData;

/// Easing value of a key frame whose span writes no pose at all.
inline constexpr int TWEEN_EASING_NONE = 10000;
/// From this data version on, key frames and skins are stored relative to the bone's own data.
inline constexpr float COMBINED_DATA_VERSION = 0.3f;

class Tween : public ProcessBase {
public:
    Tween() = default;
    ~Tween() override;

    /// Called by the bone right after construction: the working frames, and the bone's tween frame as
    /// the frame written (its display index set to -1, nothing shown yet).
    virtual bool init(Bone* bone);

    /// Starts the bone's part of a movement: blends from the current pose to the first key frame over
    /// durationTo frames (none when the same movement plays again or durationTo is 0), then plays the
    /// key frames, once or looping. The movement-bone data must hold at least one key frame.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using ProcessBase::play;
    /// Jumps to the frame of the movement; the pose follows at the next update.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

    /// The animation whose events this tween reports; set by the bone when it joins an armature.
    void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    ArmatureAnimation* getAnimation() const { return _animation; }

    /// Asks the cache for what the next update reads: the tween's working frames and the bone's tween
    /// frame. The animation calls it a few tweens ahead: tweens and bones lie apart on the heap, and the
    /// update would otherwise wait on memory for each of them.
    void prefetchUpdate() const {
        __builtin_prefetch(&_from.x);
        __builtin_prefetch(&_from.isTween);
        __builtin_prefetch(&_between.x);
        __builtin_prefetch(&_between.isUseColorInfo);
        __builtin_prefetch(_tweenData);
        _bone->prefetchForTween();
    }
    /// The last step: the bone's shown skin, whose colour the update sets.
    void prefetchDisplay() const { _bone->prefetchShownSkinColor(); }
    /// The first step of the same: the lines of the tween that hold its clock and its pointers.
    void prefetchSelf() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&_tweenData);
    }

protected:
    void updateHandler() override;

    /// Finds the span of key frames around the percent of the pass (reporting the events of every key
    /// frame passed on the way) and returns the eased percent inside that span.
    virtual float updateFrameData(float currentPercent);
    /// Prepares the interpolation from one frame to another; spans into or out of a hidden display are
    /// not interpolated.
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    /// Writes from + percent x between into node (the tween frame when null) and returns it.
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    /// What reaching a key frame does to the bone: display, z-order, blend, child movement.
    virtual void arriveKeyFrame(FrameData* keyFrame);

private:
    void resetSpan();
    void complete();

    MovementBoneData* _movementBoneData = nullptr;
    FrameData* _tweenData = nullptr;
    Bone* _bone = nullptr;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    ArmatureAnimation* _animation = nullptr;
    bool _passLastFrame = false;
    // The span's start and difference live in the tween itself: every update reads both, and separate
    // objects would be two more places on the heap to wait for.
    FrameData _from;
    FrameData _between;
};

} // namespace mosaic
