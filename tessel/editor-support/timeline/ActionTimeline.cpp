/*
 * Turns elapsed seconds into frame changes for a set of timelines. step() adds scaled time to
 * _time, derives a frame from it and, when the head lands on another frame, moves the timelines,
 * runs that frame's end callbacks and last calls the end listener. The goto methods instead set
 * clock, current frame and play state together and jump the timelines. _timelineList drives
 * playback in order of adding, while _timelineMap holds the same timelines by action tag so that
 * startWithTarget() can bind them to nodes; both must change together.
 */
#include "editor-support/timeline/ActionTimeline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "2d/Node.h"
#include "editor-support/mosaic/ComExtensionData.h"

namespace mosaic::timeline {

namespace {

// The frame a clock time falls on, truncated toward zero; held inside int so that no time converts
// outside it.
int frameAt(double time, float frameInterval) {
    const double frame = time / static_cast<double>(frameInterval);
    // The negated test also catches NaN, for which every ordering comparison is false and which
    // would otherwise reach the cast, where its conversion is undefined.
    if (!(frame > static_cast<double>(INT_MIN))) {
        return INT_MIN;
    }
    if (frame >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(frame);
}

} // namespace

ActionTimeline* ActionTimeline::create() {
    auto* action = new (std::nothrow) ActionTimeline();
    if (action && action->init()) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

ActionTimeline::~ActionTimeline() = default;

bool ActionTimeline::init() {
    gotoFrameAndPause(0);
    return true;
}

void ActionTimeline::play(const std::string& name, bool loop) {
    const auto it = _animationInfos.find(name);
    if (it != _animationInfos.end()) {
        gotoFrameAndPlay(it->second.startIndex, it->second.endIndex, loop);
    }
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) {
    gotoFrameAndPlay(startIndex, true);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    // The duration is read once, here; a later setDuration() does not move the end of a range
    // already playing.
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    _startFrame = startIndex;
    _endFrame = endIndex;
    _currentFrame = currentFrameIndex;
    _loop = loop;
    // Clock and frame index must agree, or the next step() would measure its offset from the wrong
    // place: index 30 gives about 0.5 s. The jump below runs no frame-end callbacks, even when
    // currentFrameIndex has some.
    _time = static_cast<float>(currentFrameIndex) * _frameInterval;
    resume();
    gotoFrame(currentFrameIndex);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
    _startFrame = _currentFrame = startIndex;
    _time = static_cast<float>(startIndex) * _frameInterval;
    pause();
    gotoFrame(startIndex);
}

void ActionTimeline::setCurrentFrame(int frameIndex) {
    if (frameIndex >= _startFrame && frameIndex <= _endFrame) {
        _currentFrame = frameIndex;
        _time = static_cast<float>(frameIndex) * _frameInterval;
    }
}

void ActionTimeline::step(float deltaSeconds) {
    if (!_playing || _timelineMap.empty() || _duration == 0) {
        return;
    }
    const float elapsed = deltaSeconds * _timeSpeed;
    _time += static_cast<double>(elapsed);
    // Running backwards stops on the start frame: below it the timelines would read a negative frame
    // as a huge unsigned one.
    const bool backwards = elapsed < 0.0f;
    const float startTime = static_cast<float>(_startFrame) * _frameInterval;
    if (backwards && _time < static_cast<double>(startTime)) {
        _time = startTime;
    }
    const float currentFrameTime = static_cast<float>(_currentFrame) * _frameInterval;
    // Less than one frame away in either direction: the time stays in _time and adds up over
    // calls. At 120 steps a second each adds about 0.0083 s, so roughly every second step moves
    // the head.
    if (std::fabs(static_cast<float>(_time - static_cast<double>(currentFrameTime))) < _frameInterval) {
        return;
    }
    // How far the clock is past the end frame's time; less than one frame still counts as on it.
    // With end frame 60, 1.01 s gives 0.01 and lands on 60, while 1.02 s gives 0.02 and takes the
    // end branch below.
    const auto endOffset =
        static_cast<float>(_time - static_cast<double>(static_cast<float>(_endFrame) * _frameInterval));
    if (endOffset < _frameInterval) {
        int frame = frameAt(_time, _frameInterval);
        // The start time was rounded to float, so dividing it back can truncate to one frame below
        // the start.
        if (backwards && frame < _startFrame) {
            frame = _startFrame;
        }
        // Float frame times summed in double can put the play head a hair short of a frame it already
        // landed on; landing there again would run that frame's callbacks twice.
        if (frame == _currentFrame) {
            return;
        }
        // Only the frame landed on is reported: a step from 4 to 7 runs the callbacks of 7, not
        // those of 5 and 6.
        _currentFrame = frame;
        stepToFrame(_currentFrame);
        emitFrameEndCallFuncs(_currentFrame);
        if (_currentFrame == _endFrame && _lastFrameListener) {
            _lastFrameListener();
        }
        return;
    }
    // Set before any callback below, so that one which calls gotoFrameAndPlay() leaves the action
    // playing.
    _playing = _loop;
    if (_loop) {
        gotoFrameAndPlay(_startFrame, _endFrame, true);
        return;
    }
    _time = static_cast<float>(_endFrame) * _frameInterval;
    // Normally an earlier step landed here and ran the callbacks and the listener; returning keeps
    // them from running twice.
    if (_currentFrame == _endFrame) {
        return;
    }
    _currentFrame = _endFrame;
    stepToFrame(_currentFrame);
    emitFrameEndCallFuncs(_currentFrame);
    if (_lastFrameListener) {
        _lastFrameListener();
    }
}

void ActionTimeline::startWithTarget(tessel::Node* target) {
    Action::startWithTarget(target);
    if (!target) {
        return;
    }
    setTag(target->getTag());
    // Depth first, each node before its children, children in list order; iterative so that a deep tree
    // cannot exhaust the stack.
    std::vector<tessel::Node*> pending{target};
    while (!pending.empty()) {
        tessel::Node* node = pending.back();
        pending.pop_back();
        auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::kComponentName));
        if (data) {
            const auto entry = _timelineMap.find(data->getActionTag());
            if (entry != _timelineMap.end()) {
                const tessel::RefVector<Timeline*> timelines = entry->second;
                for (Timeline* timeline : timelines) {
                    timeline->setNode(node);
                }
            }
        }
        const tessel::RefVector<tessel::Node*>& children = node->getChildren();
        // Pushed in reverse because the stack pops from the back: children A, B, C go in as C, B,
        // A and A comes out first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back(*it);
        }
    }
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* action = create();
    if (!action) {
        return nullptr;
    }
    action->setDuration(_duration);
    action->setTimeSpeed(_timeSpeed);
    // The map runs in ascending tag order, so the copy's _timelineList is ordered by tag:
    // timelines added with tags 7 and then 3 are cloned as 3, 7.
    for (const auto& [tag, timelines] : _timelineMap) {
        for (Timeline* timeline : timelines) {
            if (Timeline* copy = timeline->clone()) {
                action->addTimeline(copy);
            }
        }
    }
    for (const auto& [name, info] : _animationInfos) {
        action->addAnimationInfo(info);
    }
    return action;
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline) {
        return;
    }
    // The tag must be set before this call and stay the same while the timeline is here, since
    // removeTimeline() looks it up by its current tag.
    tessel::RefVector<Timeline*>& entry = _timelineMap[timeline->getActionTag()];
    if (entry.contains(timeline)) {
        return;
    }
    _timelineList.pushBack(timeline);
    entry.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    if (!timeline) {
        return;
    }
    const auto entry = _timelineMap.find(timeline->getActionTag());
    if (entry == _timelineMap.end() || !entry->second.contains(timeline)) {
        return;
    }
    // Comes before the erases, which may drop the last reference to the timeline.
    timeline->setActionTimeline(nullptr);
    entry->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo) {
    if (_animationInfos.count(animationInfo.name) != 0) {
        return;
    }
    _animationInfos[animationInfo.name] = animationInfo;
    // The clip name is the callback's key, so two clips ending on frame 40 each keep theirs, and
    // landing on 40 runs both, whichever clip is playing.
    addFrameEndCallFunc(animationInfo.endIndex, animationInfo.name, animationInfo.clipEndCallBack);
}

void ActionTimeline::removeAnimationInfo(const std::string& animationName) {
    const auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end()) {
        return;
    }
    removeFrameEndCallFunc(it->second.endIndex, animationName);
    _animationInfos.erase(it);
}

bool ActionTimeline::isAnimationInfoExists(const std::string& animationName) const {
    return _animationInfos.count(animationName) != 0;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const {
    const auto it = _animationInfos.find(animationName);
    return it == _animationInfos.end() ? AnimationInfo() : it->second;
}

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, const FrameEndCallFunc& func) {
    const auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end()) {
        return;
    }
    // Kept in the clip as well, since clone() copies end callbacks from the clips and not from
    // _frameEndCallFuncs.
    it->second.clipEndCallBack = func;
    addFrameEndCallFunc(it->second.endIndex, animationName, func);
}

void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey,
                                         const FrameEndCallFunc& func) {
    if (func) {
        _frameEndCallFuncs[frameIndex][funcKey] = func;
    }
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey) {
    const auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end()) {
        return;
    }
    it->second.erase(funcKey);
    if (it->second.empty()) {
        _frameEndCallFuncs.erase(it);
    }
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex) {
    _frameEndCallFuncs.erase(frameIndex);
}

void ActionTimeline::clearFrameEndCallFuncs() {
    _frameEndCallFuncs.clear();
}

void ActionTimeline::gotoFrame(int frameIndex) {
    if (!_target) {
        return;
    }
    for (Timeline* timeline : _timelineList) {
        timeline->gotoFrame(static_cast<unsigned int>(frameIndex));
    }
}

void ActionTimeline::stepToFrame(int frameIndex) {
    for (Timeline* timeline : _timelineList) {
        timeline->stepToFrame(static_cast<unsigned int>(frameIndex));
    }
}

void ActionTimeline::emitFrameEndCallFuncs(int frameIndex) {
    const auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end()) {
        return;
    }
    // A callback removed by an earlier one of the same frame therefore still runs this time.
    const std::map<std::string, FrameEndCallFunc> callbacks = it->second;
    for (const auto& [key, callback] : callbacks) {
        callback();
    }
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (_frameEventListener) {
        _frameEventListener(frame);
    }
}

} // namespace mosaic::timeline
