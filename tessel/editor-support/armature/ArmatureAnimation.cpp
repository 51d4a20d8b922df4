/*
 * Runs a movement as one clock plus a tween for each animated bone. play selects the movement,
 * starts the clock with a blend-in span, fills _tweenList and steps the armature by zero time;
 * from then on update moves the clock and the listed tweens together. updateHandler acts when a
 * span of the clock is used up: it passes from blend-in to the movement, wraps a loop, or ends the
 * movement and asks updateMovementList for the next one. Events raised on the way wait in two
 * queues that update empties last, so a listener may call back into play or gotoAndPlay.
 */
#include "editor-support/armature/ArmatureAnimation.h"

#include <cmath>

#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "editor-support/armature/Tween.h"

namespace mosaic {

ArmatureAnimation::ArmatureAnimation() = default;

ArmatureAnimation::~ArmatureAnimation() {
    TS_SAFE_RELEASE(_animationData);
    TS_SAFE_RELEASE(_userObject);
}

bool ArmatureAnimation::init(Armature* armature) {
    _armature = armature;
    _tweenList.clear();
    return true;
}

// The tweens are advanced separately from this clock, so the listed ones are paused with it;
// pausing one side alone would let bones and movement drift apart.
void ArmatureAnimation::pause() {
    for (size_t i = 0; i < _tweenList.size(); ++i) {
        _tweenList.at(i)->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (size_t i = 0; i < _tweenList.size(); ++i) {
        _tweenList.at(i)->resume();
    }
    ProcessBase::resume();
}

// Ends playback without queuing COMPLETE or moving on in a movement list. The tweens are stopped
// before the list is cleared, because afterwards they cannot be reached through it, and a later
// resume finds none of them.
void ArmatureAnimation::stop() {
    for (size_t i = 0; i < _tweenList.size(); ++i) {
        _tweenList.at(i)->stop();
    }
    _tweenList.clear();
    _isComplete = true;
    _isPlaying = false;
}

// The child armature receives the product as its own speed factor, so scales multiply down the
// tree: speed 2 on a movement of scale 1.5 gives 3, and a child movement of scale 0.5 then runs at
// 1.5. The early return is no risk after a change of movement, since play computes the product
// again itself.
void ArmatureAnimation::setSpeedScale(float scale) {
    if (scale == _speedScale) {
        return;
    }
    _speedScale = scale;
    _processScale = _movementData != nullptr ? scale * _movementData->scale : scale;
    for (auto& [name, bone] : _armature->getBoneDic()) {
        bone->getTween()->setProcessScale(_processScale);
        if (Armature* child = bone->getChildArmature()) {
            child->getAnimation()->setSpeedScale(_processScale);
        }
    }
}

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    if (movementName.empty() || _animationData == nullptr) {
        return;
    }
    _movementData = _animationData->getMovement(movementName);
    if (_movementData == nullptr) {
        return;
    }
    _rawDuration = _movementData->duration;
    _movementID = movementName;
    _processScale = _speedScale * _movementData->scale;
    if (durationTo == -1) {
        durationTo = _movementData->durationTo;
    }
    // A tween length of 0 stands for the movement's own length: a movement of 30 frames then runs
    // over 30, while a durationTween of 60 stretches it over 60.
    const int durationTween = _movementData->durationTween == 0 ? _rawDuration : _movementData->durationTween;
    const int tweenEasing = _movementData->tweenEasing;
    if (loop < 0) {
        loop = _movementData->loop ? 1 : 0;
    }
    // A direct call ends a running list; updateMovementList sets the flag again after its own
    // call.
    _onMovementList = false;

    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // The two blend-in types last until updateHandler sees the first span end, then turn into LOOP
    // or ONCE. A movement of 0 frames has nothing to follow the blend-in, so SINGLE_FRAME
    // completes at that point.
    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
    } else {
        _loopType = loop != 0 ? LOOP_BLEND_IN : ONCE_BLEND_IN;
        _durationTween = durationTween;
    }

    _tweenList.clear();
    for (auto& [name, bone] : _armature->getBoneDic()) {
        MovementBoneData* movementBoneData = _movementData->getMovementBoneData(name);
        Tween* tween = bone->getTween();
        if (movementBoneData != nullptr && !movementBoneData->frameList.empty()) {
            _tweenList.pushBack(tween);
            // Every bone's track is given the length of the whole movement, so all the tweens work
            // against the same duration.
            movementBoneData->duration = float(_movementData->duration);
            tween->play(movementBoneData, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (Armature* child = bone->getChildArmature()) {
                child->getAnimation()->setSpeedScale(_processScale);
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Last on purpose: this zero step poses the bones at once and may run listeners, which must
    // find the new movement fully set up.
    _armature->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const std::vector<std::string>* names = _animationData ? &_animationData->movementNames : nullptr;
    TS_FAIL_IF(names == nullptr || index < 0 || size_t(index) >= names->size(), ,
               "armature: '%s' has no movement %d (it has %zu)", _armature->getName().c_str(), index,
               names ? names->size() : size_t(0));
    play((*names)[size_t(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo,
                                      bool loop) {
    _movementList.clear();
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    _movementList = movementNames;
    updateMovementList();
}

// Every position is turned into a name before playWithNames is called, so one bad index leaves the
// current movement and list untouched.
void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    std::vector<std::string> names;
    const std::vector<std::string>* all = _animationData ? &_animationData->movementNames : nullptr;
    for (int index : movementIndexes) {
        TS_FAIL_IF(all == nullptr || index < 0 || size_t(index) >= all->size(), ,
                   "armature: '%s' has no movement %d (it has %zu); the list is not played",
                   _armature->getName().c_str(), index, all ? all->size() : size_t(0));
        names.push_back((*all)[size_t(index)]);
    }
    playWithNames(names, durationTo, loop);
}

// Called by playWithNames for the first entry and by updateHandler after each completed one.
// Entries play with loop 0, since a looping one would never complete and hand over. With two
// entries a looping list plays 0, 1, 0 and so on; without looping the index stops at 2 and further
// calls play nothing.
void ArmatureAnimation::updateMovementList() {
    // An empty list has nothing to play, looping or not.
    if (!_onMovementList || _movementList.empty()) {
        return;
    }
    if (_movementListLoop) {
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        ++_movementIndex;
        if (_movementIndex >= _movementList.size()) {
            _movementIndex = 0;
        }
    } else if (_movementIndex < _movementList.size()) {
        play(_movementList[_movementIndex], _movementListDurationTo, 0);
        ++_movementIndex;
    }
    // The play above cleared it.
    _onMovementList = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (_movementData == nullptr || frameIndex < 0 || frameIndex >= _movementData->duration) {
        return;
    }
    // The old value is put back at the end rather than false, because a frame listener may jump
    // while the flag is already up.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    ProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has only frame 0: no fraction to divide out.
    _currentPercent =
        _movementData->duration > 1 ? float(_curFrameIndex) / (float(_movementData->duration) - 1.0f) : 0.0f;
    // The same position in frames of the clock's span: _curFrameIndex 5 in a movement of 11 frames
    // gives 5 / 10 = 0.5, and with _nextFrameIndex 20 that is frame 10.
    _currentFrame = float(_nextFrameIndex) * _currentPercent;
    for (size_t i = 0; i < _tweenList.size(); ++i) {
        _tweenList.at(i)->gotoAndPlay(frameIndex);
    }
    _armature->update(0.0f);
    _ignoreFrameEvent = ignoreFrameEvent;
}

// The pause has to follow the jump, which clears _isPause. It also takes effect when the jump is
// refused.
void ArmatureAnimation::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::update(float dt) {
    ProcessBase::update(dt);
    // The tweens are fetched ahead in three steps, each once the lines of the one before have arrived:
    // the tween object, the frames and bone it points at, the skin the bone shows.
    constexpr size_t kTweenAhead = 4;
    constexpr size_t kFramesAhead = 2;
    constexpr size_t kDisplayAhead = 1;
    // The size is read again on each pass, so a change of the list stays within bounds. With 6
    // tweens, pass 0 fetches the object of tween 4, the frames of tween 2 and the skin of tween 1;
    // from pass 2 on there is no tween four ahead.
    for (size_t i = 0; i < _tweenList.size(); ++i) {
        if (i + kTweenAhead < _tweenList.size()) {
            _tweenList.at(i + kTweenAhead)->prefetchSelf();
        }
        if (i + kFramesAhead < _tweenList.size()) {
            _tweenList.at(i + kFramesAhead)->prefetchUpdate();
        }
        if (i + kDisplayAhead < _tweenList.size()) {
            _tweenList.at(i + kDisplayAhead)->prefetchDisplay();
        }
        _tweenList.at(i)->update(dt);
    }
    if (!_frameEventQueue.empty() || !_movementEventQueue.empty()) {
        // A listener may take the armature out of the scene: keep it alive to the end of the frame.
        _armature->retain();
        _armature->autorelease();
    }
    // Each record leaves its queue before its listener runs: a listener that plays a movement runs a
    // nested update, which delivers what is still queued, and neither loop sees a record twice.
    while (!_frameEventQueue.empty()) {
        const QueuedFrameEvent event = std::move(_frameEventQueue.front());
        _frameEventQueue.pop_front();
        // With the flag up, a movement started by the listener does not report frame events of its
        // own from the nested update.
        _ignoreFrameEvent = true;
        // A record whose listener was removed after queuing is dropped here.
        if (_frameEventListener) {
            // A copy: the listener may replace itself.
            const FrameEventListener listener = _frameEventListener;
            listener(event.bone, event.eventName, event.originFrameIndex, event.currentFrameIndex);
        }
        _ignoreFrameEvent = false;
    }
    while (!_movementEventQueue.empty()) {
        const QueuedMovementEvent event = std::move(_movementEventQueue.front());
        _movementEventQueue.pop_front();
        // The ignore flag is not raised for these listeners, so a movement they start can queue
        // frame events, which the nested update delivers.
        if (_movementEventListener) {
            const MovementEventListener listener = _movementEventListener;
            listener(event.armature, event.type, event.movementName);
        }
    }
}

void ArmatureAnimation::updateHandler() {
    if (_currentPercent < 1.0f) {
        return;
    }
    switch (_loopType) {
    case ONCE:
    case SINGLE_FRAME:
        // The flags and the COMPLETE event come before updateMovementList, because its play call
        // starts a new movement and overwrites _movementID.
        _currentPercent = 1.0f;
        _isComplete = true;
        _isPlaying = false;
        movementEvent(_armature, COMPLETE, _movementID);
        updateMovementList();
        break;
    case ONCE_BLEND_IN:
        _loopType = ONCE;
        // The part beyond the blend-in is carried into the movement: a percent of 1.5 over 10
        // frames is 5 frames too many, which is 5 / 40 = 0.125 of a 40-frame movement.
        _currentFrame = (_currentPercent - 1.0f) * float(_nextFrameIndex);
        _currentPercent = _currentFrame / float(_durationTween);
        if (_currentPercent < 1.0f) {
            _nextFrameIndex = _durationTween;
            movementEvent(_armature, START, _movementID);
        }
        break;
    case LOOP_BLEND_IN:
        _loopType = LOOP;
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        // fmod by zero yields NaN, so a span of 0 starts at frame 0, and the next span is kept at
        // 1 or more for the wraps to come.
        _currentFrame = _nextFrameIndex == 0 ? 0.0f : std::fmod(_currentFrame, float(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, START, _movementID);
        break;
    default:
        // Only the excess is kept, so a loop loses no time: frame 43 of a 40-frame span goes on at
        // frame 3.
        _currentFrame = std::fmod(_currentFrame, float(_nextFrameIndex));
        movementEvent(_armature, LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    if (data == _animationData) {
        return;
    }
    TS_SAFE_RETAIN(data);
    TS_SAFE_RELEASE(_animationData);
    _animationData = data;
}

void ArmatureAnimation::setUserObject(tessel::Ref* userObject) {
    // Retained before the release because the same object may be passed again: a count of 1 goes
    // to 2 and back to 1 instead of reaching 0.
    TS_SAFE_RETAIN(userObject);
    TS_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
    if (_frameEventListener) {
        // The name is copied into the record, so the caller's string need not last until delivery.
        _frameEventQueue.push_back({bone, frameEventName, originFrameIndex, currentFrameIndex});
    }
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type,
                                      const std::string& movementName) {
    if (_movementEventListener) {
        _movementEventQueue.push_back({armature, type, movementName});
    }
}

} // namespace mosaic
