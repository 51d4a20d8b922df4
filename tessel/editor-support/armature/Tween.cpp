/*
 * Drives one bone through a movement in phases: an optional blend from the current pose, then the
 * key frames, once or in a loop. Each update first settles the phase and the percent of the pass,
 * then updateFrameData turns that into a percent inside one span of key frames, and tweenNodeTo
 * writes the pose. _from and _between hold the current span as start and difference; setBetween
 * replaces both and applies the start frame's display, z-order and blend. The span found last is
 * kept, so the key frames are searched again only when the time leaves it.
 */
#include "editor-support/armature/Tween.h"

#include <algorithm>
#include <cmath>

#include "2d/TweenFunction.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/BoneData.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/TransformHelp.h"

namespace mosaic {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// The custom curve is a cubic of four control points: eight values.
constexpr int kCustomEasingValues = 8;

int clampColour(float value) {
    // The cast drops the fraction before clamping: 254.9 gives 254, 300 gives 255 and -3 gives 0.
    return std::clamp(int(value), 0, 255);
}

} // namespace

Tween::~Tween() = default;

bool Tween::init(Bone* bone) {
    // No difference yet: a movement whose bone has one key frame blends with what is here.
    _between.subtract(&_from, &_from, false);
    _bone = bone;
    _tweenData = bone->getTweenData();
    _tweenData->displayIndex = -1;
    // Null for a bone outside an armature; key-frame events are then skipped until setAnimation
    // supplies one.
    _animation = bone->getArmature() != nullptr ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

// With both durations 0 the cached span contains no time, so the next updateFrameData has to
// search, and it starts at key frame 0.
void Tween::resetSpan() {
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Tween::complete() {
    _currentPercent = 1.0f;
    _isComplete = true;
    _isPlaying = false;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                 int tweenEasing) {
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _loopType = loop != 0 ? LOOP_BLEND_IN : ONCE_BLEND_IN;
    resetSpan();
    // Compared before the member is overwritten below; the result decides whether a blend from the
    // old pose is wanted.
    const bool newMovement = movementBoneData != _movementBoneData;
    _movementBoneData = movementBoneData;
    _rawDuration = int(movementBoneData->duration);

    FrameData* nextKeyFrame = movementBoneData->getFrameData(0);
    // Set before setBetween runs: when the blend starts from _tweenData, its display index then
    // equals the first key frame's, so the blend is not taken for one out of or into a hidden
    // display.
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    if (_bone->getDataVersion() >= COMBINED_DATA_VERSION) {
        // The bone adds its data back in its update: blend from the pose as the bone shows it.
        TransformHelp::nodeSub(*_tweenData, *_bone->getBoneData());
        // Subtracting equal scales leaves 0, while an unchanged scale has to read 1: a pose scale
        // of 1.5 over a bone scale of 1.2 gives 0.3, then 1.3.
        _tweenData->scaleX += 1.0f;
        _tweenData->scaleY += 1.0f;
    }

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
        setBetween(durationTo == 0 ? nextKeyFrame : _tweenData, nextKeyFrame);
        _frameTweenEasing = tessel::TweenFunction::kLinear;
    } else if (movementBoneData->frameList.size() > 1) {
        _durationTween = int(float(durationTween) * movementBoneData->scale);
        if (loop != 0 && movementBoneData->delay != 0.0f) {
            // A delayed loop starts partway: with a delay of 0.25 the blend aims at the pose 0.75
            // through the pass. _between serves as scratch space for that pose, and the inner
            // calls finish before setBetween replaces _from, which they read.
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1.0f - movementBoneData->delay), &_between));
        } else if (!newMovement || durationTo == 0) {
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
    }
    // Percent 0 writes the start pose at once, without waiting for the next update.
    tweenNodeTo(0.0f);
}

void Tween::gotoAndPlay(int frameIndex) {
    ProcessBase::gotoFrame(frameIndex);
    // Forgets the cached span, so after a jump backwards the search starts at the first key frame
    // again.
    resetSpan();
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    // A movement of one frame has only frame 0: no fraction to divide out.
    _currentPercent = _rawDuration > 1 ? float(_curFrameIndex) / float(_rawDuration - 1) : 0.0f;
    // With a raw duration of 11, a _curFrameIndex of 5 gives 5 / 10 = 0.5; a _nextFrameIndex of 20
    // then puts the clock at frame 10.
    _currentFrame = float(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler() {
    // A percent of 1 or more ends the current phase: a blend-in hands over to its playing phase, a
    // single pass completes, and a loop wraps its clock.
    if (_currentPercent >= 1.0f) {
        switch (_loopType) {
        case SINGLE_FRAME:
        case ONCE:
            complete();
            break;
        case ONCE_BLEND_IN:
            _loopType = ONCE;
            if (_durationTween <= 0) {
                complete();
                break;
            }
            // Time past the end of the blend counts towards the movement: a blend of 10 frames
            // that reached 1.2 is 2 frames over, which is 0.1 of a 20-frame movement.
            _currentPercent = (_currentPercent - 1.0f) * float(_nextFrameIndex) / float(_durationTween);
            if (_currentPercent >= 1.0f) {
                complete();
            } else {
                _nextFrameIndex = _durationTween;
                _currentFrame = _currentPercent * float(_nextFrameIndex);
                resetSpan();
            }
            break;
        case LOOP_BLEND_IN: {
            _loopType = LOOP;
            // Kept at 1 or more, as it is the divisor here and in the loop's fmod.
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            const float delay = _movementBoneData->delay;
            if (delay != 0.0f) {
                // A delay of 0.25 over 20 frames starts the loop at frame 15, percent 0.75.
                _currentFrame = (1.0f - delay) * float(_nextFrameIndex);
                _currentPercent = _currentFrame / float(_nextFrameIndex);
            } else {
                _currentFrame = 0.0f;
                _currentPercent = 0.0f;
            }
            resetSpan();
            break;
        }
        default:
            // Only the clock wraps, 21.5 over 20 frames becoming 1.5. _currentPercent stays at 1
            // or more for this update, so without a delay updateFrameData still sees the end of
            // the pass.
            _currentFrame = std::fmod(_currentFrame, float(_nextFrameIndex));
            break;
        }
    }
    if (_currentPercent < 1.0f && _loopType < 0) {
        // The blend-in curve: fast at first, settling on the first key frame.
        _currentPercent = float(std::sin(double(_currentPercent) * kHalfPi));
    }
    float percent = _currentPercent;
    // A blend-in uses the percent directly between its two poses; in the playing phases it is a
    // share of the whole pass and has to be mapped to a span.
    if (_loopType >= 0) {
        percent = updateFrameData(percent);
    }
    if (_frameTweenEasing != TWEEN_EASING_NONE) {
        tweenNodeTo(percent);
    }
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
    // A hidden frame has no pose worth blending, so the visible side's values are held with a zero
    // difference: from index -1 to index 2, the bone takes the target's pose at once.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from.copy(to);
        _between.subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from.copy(from);
        _between.subtract(to, to, limit);
    } else {
        _from.copy(from);
        _between.subtract(from, to, limit);
    }
    if (!from->isTween) {
        _tweenData->copy(from);
        // _tweenData itself has to stay tweenable: a later play() may copy it into _from, and a
        // false flag there would hold the whole blend at percent 0.
        _tweenData->isTween = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrame) {
    if (keyFrame == nullptr) {
        return;
    }
    DisplayManager* displayManager = _bone->getDisplayManager();
    // A display the game pinned stays; the rest of the key frame still applies.
    if (!displayManager->isForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrame->displayIndex, false);
    }
    _tweenData->zOrder = keyFrame->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrame->blendFunc);
    if (Armature* child = _bone->getChildArmature()) {
        // An empty name leaves the child's current movement running.
        if (!keyFrame->movement.empty()) {
            child->getAnimation()->play(keyFrame->movement, -1, -1);
        }
    }
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
    if (node == nullptr) {
        node = _tweenData;
    }
    // A start frame that does not tween holds its pose until the next span replaces it.
    if (!_from.isTween) {
        percent = 0.0f;
    }
    node->x = _from.x + percent * _between.x;
    node->y = _from.y + percent * _between.y;
    node->scaleX = _from.scaleX + percent * _between.scaleX;
    node->scaleY = _from.scaleY + percent * _between.scaleY;
    node->skewX = _from.skewX + percent * _between.skewX;
    node->skewY = _from.skewY + percent * _between.skewY;
    _bone->setTransformDirty(true);
    if (_between.isUseColorInfo) {
        tweenColorTo(percent, node);
    }
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node) {
    // Overshooting curves and bad data can leave 0..255: clamp before the colour is narrowed to bytes.
    node->a = clampColour(float(_from.a) + float(_between.a) * percent);
    node->r = clampColour(float(_from.r) + float(_between.r) * percent);
    node->g = clampColour(float(_from.g) + float(_between.g) * percent);
    node->b = clampColour(float(_from.b) + float(_between.b) * percent);
    _bone->updateColor();
}

float Tween::updateFrameData(float currentPercent) {
    // Only delayed movements wrap here: 1.25 becomes 0.25. Without a delay the percent stays above
    // 1 and leads to the last key frame.
    if (currentPercent > 1.0f && _movementBoneData->delay != 0.0f) {
        currentPercent = std::fmod(currentPercent, 1.0f);
    }
    const float playedTime = float(_rawDuration - 1) * currentPercent;

    // The cached span is half-open: one starting at 10 with length 5 serves times from 10 up to,
    // but not including, 15.
    if (!(playedTime >= float(_totalDuration) && playedTime < float(_totalDuration + _betweenDuration))) {
        const auto& frames = _movementBoneData->frameList;
        const int length = int(frames.size());
        if (length == 0) {
            return _currentPercent;
        }
        // Before the first key frame its pose is simply held.
        if (playedTime < float(frames.at(0)->frameIndex)) {
            setBetween(frames.at(0), frames.at(0));
            return _currentPercent;
        }
        if (playedTime >= float(frames.at(size_t(length - 1))->frameIndex)) {
            // The first update at or past the last key frame still takes the walk below, which
            // reports the events on the way; later ones only hold that frame.
            if (_passLastFrame) {
                setBetween(frames.at(size_t(length - 1)), frames.at(size_t(length - 1)));
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        const int current = int(playedTime);
        FrameData* fromFrame = nullptr;
        FrameData* toFrame = nullptr;
        // Walk forward from the span reached last time, wrapping after the last key frame, so every key
        // frame passed since the previous update reports its event, in frame order. Between the first
        // and the last key frame some span holds the time, so the walk ends within one round.
        do {
            _fromIndex = _toIndex;
            fromFrame = frames.at(size_t(_fromIndex));
            _totalDuration = fromFrame->frameIndex;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= length) {
                _toIndex = 0;
            }
            toFrame = frames.at(size_t(_toIndex));
            if (!fromFrame->event.empty() && _animation != nullptr && !_animation->isIgnoreFrameEvent()) {
                _animation->frameEvent(_bone, fromFrame->event, fromFrame->frameIndex, current);
            }
            // Both cases end the walk by hand. The span from the last key frame wraps to the
            // first, whose index is lower, so the loop condition alone would not stop there.
            if (playedTime == float(fromFrame->frameIndex) || (_passLastFrame && _fromIndex == length - 1)) {
                break;
            }
        } while (playedTime < float(fromFrame->frameIndex) || playedTime >= float(toFrame->frameIndex));

        // Key frames at 0, 5 and 10 with time 7: the walk passes the span from 0, stops at the one
        // from 5 to 10, and the percent below is (7 - 5) / 5 = 0.4.
        _betweenDuration = toFrame->frameIndex - fromFrame->frameIndex;
        _frameTweenEasing = fromFrame->tweenEasing;
        setBetween(fromFrame, toFrame, false);
    }

    float percent =
        _betweenDuration == 0 ? 0.0f : (playedTime - float(_totalDuration)) / float(_betweenDuration);
    // The key frame's own easing wins; a linear one falls back to the easing given for the whole
    // movement.
    const int type = _frameTweenEasing != tessel::TweenFunction::kLinear ? _frameTweenEasing : _tweenEasing;
    if (type != tessel::TweenFunction::kLinear && type != TWEEN_EASING_NONE && !_passLastFrame) {
        // A custom curve needs its eight values; with fewer the span stays linear.
        const bool customWithoutValues =
            type == tessel::TweenFunction::kCustomEasing && _from.easingParamCount < kCustomEasingValues;
        if (!customWithoutValues) {
            percent = tessel::TweenFunction::tweenTo(
                percent, type, _from.easingParamCount > 0 ? _from.easingParams : nullptr);
        }
    }
    return percent;
}

} // namespace mosaic
