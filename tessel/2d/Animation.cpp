/*
 * Builds frame animations and keeps their length in delay units. The two list factories allocate,
 * run the matching init and autorelease the result, or release the object and give null. Sprite
 * frames are wrapped one by one in new animation frames of one unit, while ready-made animation
 * frames are shared. The total is added up as frames go in, and getDuration turns it into seconds.
 */
#include "2d/Animation.h"

#include <new>

#include "2d/SpriteFrame.h"
#include "base/Macros.h"

namespace tessel {

// --- AnimationFrame --------------------------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame && frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo)) {
        frame->autorelease();
        return frame;
    }
    TS_SAFE_RELEASE(frame);
    return nullptr;
}

AnimationFrame::~AnimationFrame() {
    TS_SAFE_RELEASE(_spriteFrame);
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame) {
    // The new frame is retained before the old one is released: when both are the same object and
    // this is its last reference, the other order would destroy it before it is stored.
    TS_SAFE_RETAIN(spriteFrame);
    TS_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = spriteFrame;
}

AnimationFrame* AnimationFrame::clone() const {
    SpriteFrame* spriteFrame = _spriteFrame ? _spriteFrame->clone() : nullptr;
    // A frame without a sprite frame is cloned as such; null is the answer when an existing sprite
    // frame could not be cloned.
    if (_spriteFrame && !spriteFrame) {
        return nullptr;
    }
    return create(spriteFrame, _delayUnits, _userInfo);
}

// --- Animation -------------------------------------------------------------------------------------

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation) {
        animation->autorelease();
    }
    return animation;
}

Animation* Animation::createWithSpriteFrames(const RefVector<SpriteFrame*>& frames, float delayPerUnitSeconds,
                                             unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->initWithSpriteFrames(frames, delayPerUnitSeconds, loops)) {
        animation->autorelease();
        return animation;
    }
    TS_SAFE_RELEASE(animation);
    return nullptr;
}

Animation* Animation::createWithAnimationFrames(const RefVector<AnimationFrame*>& frames,
                                                float delayPerUnitSeconds, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->initWithAnimationFrames(frames, delayPerUnitSeconds, loops)) {
        animation->autorelease();
        return animation;
    }
    TS_SAFE_RELEASE(animation);
    return nullptr;
}

Animation::~Animation() = default;

bool Animation::initWithSpriteFrames(const RefVector<SpriteFrame*>& frames, float delayPerUnitSeconds,
                                     unsigned int loops) {
    _delayPerUnit = delayPerUnitSeconds;
    _loops = loops;
    for (SpriteFrame* spriteFrame : frames) {
        addSpriteFrame(spriteFrame);
    }
    return true;
}

bool Animation::initWithAnimationFrames(const RefVector<AnimationFrame*>& frames, float delayPerUnitSeconds,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnitSeconds;
    _loops = loops;
    setFrames(frames);
    // setFrames leaves the total alone, so the units are added here. On a new animation, frames of
    // 1, 2 and 0.5 units give 3.5.
    for (AnimationFrame* frame : frames) {
        _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) {
        return;
    }
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
    // The total grows along with the list, so a frame that could not be made adds no time.
    if (frame) {
        _frames.pushBack(frame);
        _totalDelayUnits += 1.0f;
    }
}

Animation* Animation::clone() const {
    // Both animations hold the same frame objects. A later setDelayUnits on one of them is seen
    // through both, but neither stored total follows it.
    Animation* animation = createWithAnimationFrames(_frames, _delayPerUnit, _loops);
    if (animation) {
        animation->setRestoreOriginalFrame(_restoreOriginalFrame);
    }
    return animation;
}

float Animation::getDuration() const {
    // 12 units at 0.05 seconds give 0.6 seconds; the loop count is not part of it.
    return _totalDelayUnits * _delayPerUnit;
}

} // namespace tessel
