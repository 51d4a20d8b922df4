// The frame-animation action.
#include <algorithm>
#include <cmath>
#include <new>

#include "2d/ActionInterval.h"
#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

Animate* Animate::create(Animation* animation) {
    auto* action = new (std::nothrow) Animate();
    if (action && action->initWithAnimation(animation)) {
        action->autorelease();
        return action;
    }
    TS_SAFE_RELEASE(action);
    return nullptr;
}

Animate::~Animate() {
    TS_SAFE_RELEASE(_animation);
    TS_SAFE_RELEASE(_origFrame);
    TS_SAFE_RELEASE(_frameDisplayedEvent);
}

bool Animate::initWithAnimation(Animation* animation) {
    TS_FAIL_IF(!animation, false, "action: an animate needs an animation");
    const float singleDuration = animation->getDuration();
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));

    _nextFrame = 0;
    setAnimation(animation);
    TS_SAFE_RELEASE_NULL(_origFrame);
    _executedLoops = 0;

    // Each frame starts at the share of one loop taken by the frames before it. Zero delay units or a
    // zero delay per unit make these not-a-number, and update then shows no frame.
    const RefVector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    const float unitSeconds = singleDuration / animation->getTotalDelayUnits();
    float accumulatedUnits = 0.0f;
    for (AnimationFrame* frame : frames) {
        _splitTimes.push_back((accumulatedUnits * unitSeconds) / singleDuration);
        accumulatedUnits += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation) {
    if (_animation == animation) {
        return;
    }
    TS_SAFE_RETAIN(animation);
    TS_SAFE_RELEASE(_animation);
    _animation = animation;
}

Animate* Animate::clone() const {
    Animation* animation = _animation->clone();
    return animation ? create(animation) : nullptr;
}

Animate* Animate::reverse() const {
    const RefVector<AnimationFrame*>& frames = _animation->getFrames();
    RefVector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* frame = (*it)->clone();
        if (!frame) {
            return nullptr;
        }
        reversed.pushBack(frame);
    }
    Animation* animation =
        Animation::createWithAnimationFrames(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) {
        return nullptr;
    }
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    TS_SAFE_RELEASE_NULL(_origFrame);
    if (_animation->getRestoreOriginalFrame() && sprite) {
        _origFrame = sprite->getSpriteFrame();
        TS_SAFE_RETAIN(_origFrame);
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _origFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
            sprite->setSpriteFrame(_origFrame);
        }
    }
    ActionInterval::stop();
}

void Animate::update(float time) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) {
        return;
    }
    if (time < 1.0f) {
        const float scaled = time * static_cast<float>(_animation->getLoops());
        const auto loopNumber = static_cast<unsigned int>(scaled);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        time = std::fmod(scaled, 1.0f);
    }
    // At 1 nothing is scaled: the last step shows every remaining frame of the running loop.

    // The animation is held by this action; a listener of the announcement may stop the action, but the
    // action manager keeps it alive until its step returns.
    const RefVector<AnimationFrame*>& frames = _animation->getFrames();
    // A replaced animation keeps the old start times; never read past them.
    const int frameCount = static_cast<int>(std::min(frames.size(), _splitTimes.size()));
    for (int i = _nextFrame; i < frameCount; ++i) {
        // Written so that a start time that is not a number shows nothing.
        if (!(_splitTimes[static_cast<size_t>(i)] <= time)) {
            break;
        }
        _currentFrameIndex = i;
        AnimationFrame* frame = frames.at(static_cast<size_t>(i));
        sprite->setSpriteFrame(frame->getSpriteFrame());
        _nextFrame = i + 1;
        if (!frame->getUserInfo().empty()) {
            if (!_frameDisplayedEvent) {
                _frameDisplayedEvent = new (std::nothrow) EventCustom(AnimationFrame::kDisplayedNotification);
            }
            if (_frameDisplayedEvent) {
                _frameDisplayedEventInfo.target = _target;
                _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
            }
        }
    }
}

} // namespace tessel
