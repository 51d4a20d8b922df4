/*
 * Holds the behaviour shared by the key frame kinds: apply eases the progress and passes it to the
 * subclass's onApply, emitEvent reports to the action, and cloneProperty copies the common
 * settings.
 */
#include "editor-support/timeline/Frame.h"

#include "2d/TweenFunction.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/Timeline.h"

namespace mosaic::timeline {

namespace {

// Four control points of x and y: the curve reads the y values at 1, 3, 5 and 7.
constexpr size_t kCustomCurveValues = 8;

} // namespace

void Frame::apply(float percent) {
    if (!_tween) {
        return;
    }
    if (_tweenType != tessel::TweenFunction::kLinear && _tweenType != 10000) {
        percent = tweenPercent(percent);
    }
    onApply(percent);
}

float Frame::tweenPercent(float percent) {
    // The curve reads up to index 7, so a shorter list would be read past its end; the progress is
    // returned uneased instead.
    if (_tweenType == tessel::TweenFunction::kCustomEasing && _easingParams.size() < kCustomCurveValues) {
        return percent;
    }
    return tessel::TweenFunction::tweenTo(percent, _tweenType,
                                          _easingParams.empty() ? nullptr : _easingParams.data());
}

void Frame::emitEvent() {
    if (_timeline && _timeline->getActionTimeline()) {
        _timeline->getActionTimeline()->emitFrameEvent(this);
    }
}

// Timeline, node and the enter-when-passed flag are not copied; the flag comes from the clone's
// own constructor.
void Frame::cloneProperty(Frame* frame) {
    _frameIndex = frame->getFrameIndex();
    _tween = frame->isTween();
    _tweenType = frame->getTweenType();
    _easingParams = frame->getEasingParams();
}

} // namespace mosaic::timeline
