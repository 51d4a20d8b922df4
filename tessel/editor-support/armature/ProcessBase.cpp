/*
 * Runs a frame clock: play sets the length of the first phase, update turns seconds into frames
 * and into a fraction of that phase, and updateHandler lets a subclass react.
 */
#include "editor-support/armature/ProcessBase.h"

#include <cmath>

namespace mosaic {

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause() {
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume() {
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop() {
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt) {
    if (_isComplete || _isPause) {
        return;
    }
    // A frame that took longer than a second (a stall, a breakpoint) is dropped rather than skipping
    // the animation ahead.
    if (_rawDuration < 1 || dt > 1.0f) {
        return;
    }
    // A phase without length counts as finished at once, which also keeps the division below from
    // a zero divisor.
    if (_nextFrameIndex <= 0) {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        // The percent is taken before the wrap, so the handler can see the phase end: at scale 1,
        // 0.05 s adds 3 frames, and from frame 8 of 10 the percent becomes 1.1 while the frame
        // wraps to 1.
        _currentFrame += _processScale * (dt / _frameInterval);
        _currentPercent = _currentFrame / float(_nextFrameIndex);
        _currentFrame = std::fmod(_currentFrame, float(_nextFrameIndex));
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex() {
    _curFrameIndex = int(_currentPercent * float(_rawDuration - 1));
    return _curFrameIndex;
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (_loopType == ONCE_BLEND_IN) {
        _loopType = ONCE;
    } else if (_loopType == LOOP_BLEND_IN) {
        _loopType = LOOP;
    }
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

} // namespace mosaic
