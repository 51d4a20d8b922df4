// Frame animations: a sequence of sprite frames, each shown for a number of delay units of the
// animation's delay per unit. Animations are built in code; the Animate action plays them on a sprite.
#pragma once

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefVector.h"
#include "base/Value.h"

namespace tessel {

class Node;
class SpriteFrame;

/// One frame of an animation: the sprite frame (retained), how many delay units it stays, and user
/// information that Animate announces when the frame is shown.
class AnimationFrame : public Ref, public Clonable {
public:
    /// The name of the custom event Animate dispatches when it shows a frame whose user information is
    /// not empty; its user data points to a DisplayedEventInfo.
    static constexpr const char* kDisplayedNotification = "TSAnimationFrameDisplayedNotification";

    /// What a frame-displayed event carries; valid only during the dispatch.
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    /// A new autoreleased frame, or null when memory runs out.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    ~AnimationFrame() override;

    /// Stores the sprite frame (retained), the delay units and a copy of the user information. True.
    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    /// A new autoreleased frame with a clone of the sprite frame, the same delay units and a copy of the
    /// user information; null when the sprite frame cannot be cloned.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    /// Retains the new frame, releases the old.
    void setSpriteFrame(SpriteFrame* spriteFrame);

    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }

    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

/// A sequence of animation frames with its timing: one loop lasts total delay units x delay per unit,
/// and Animate plays the loop the given number of times.
class Animation : public Ref, public Clonable {
public:
    /// An empty animation: no frames, delay per unit 0, one loop.
    static Animation* create();
    /// Frames of one delay unit each, with empty user information.
    static Animation* createWithSpriteFrames(const RefVector<SpriteFrame*>& frames,
                                             float delayPerUnitSeconds = 0.0f, unsigned int loops = 1);
    /// The frames themselves (shared, retained), with their delay units.
    static Animation* createWithAnimationFrames(const RefVector<AnimationFrame*>& frames,
                                                float delayPerUnitSeconds, unsigned int loops = 1);

    ~Animation() override;

    /// Appends one frame of one delay unit per sprite frame. True.
    bool initWithSpriteFrames(const RefVector<SpriteFrame*>& frames, float delayPerUnitSeconds,
                              unsigned int loops);
    /// Takes the frames and adds their delay units to the total. True.
    bool initWithAnimationFrames(const RefVector<AnimationFrame*>& frames, float delayPerUnitSeconds,
                                 unsigned int loops);

    /// Appends a frame of one delay unit with empty user information; the total grows by 1. Nothing for
    /// null.
    void addSpriteFrame(SpriteFrame* spriteFrame);

    /// A new autoreleased animation sharing these frames (not cloned), with the same delay per unit, loops
    /// and restore flag; its total is recomputed from the frames.
    Animation* clone() const override;

    /// Seconds of one loop: total delay units x delay per unit.
    float getDuration() const;

    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnitSeconds) { _delayPerUnit = delayPerUnitSeconds; }
    const RefVector<AnimationFrame*>& getFrames() const { return _frames; }
    /// Replaces the frame list by a copy of it (the total is not recomputed).
    void setFrames(const RefVector<AnimationFrame*>& frames) { _frames = frames; }
    /// When set, Animate shows the sprite's frame from before the animation again when it stops.
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }

protected:
    Animation() = default;

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    RefVector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 1;
};

} // namespace tessel
