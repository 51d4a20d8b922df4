/*
 * Slides a bar between two percents fixed at creation, without reading what the bar shows. The
 * target is resolved once at start through progressBarOf, and update hands each blended value to
 * applyProgress, so the bar kinds behave as they do for QxProgressTo.
 */
#include "widgets/QxProgressFromTo.h"

#include <new>

#include "widgets/QxProgressTo.h"

QxProgressFromTo* QxProgressFromTo::create(int barKind, float durationSeconds, float startPercent,
                                           float endPercent) {
    auto* action = new (std::nothrow) QxProgressFromTo();
    if (action == nullptr || !action->init(barKind, durationSeconds, startPercent, endPercent)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool QxProgressFromTo::init(int barKind, float durationSeconds, float startPercent, float endPercent) {
    _barKind = barKind;
    _startPercent = startPercent;
    _endPercent = endPercent;
    return initWithDuration(durationSeconds);
}

QxProgressFromTo* QxProgressFromTo::clone() const {
    // Only the settings are passed on; the clone finds its own bar when it starts.
    return create(_barKind, getDuration(), _startPercent, _endPercent);
}

QxProgressFromTo* QxProgressFromTo::reverse() const {
    return create(0, getDuration(), _endPercent, _startPercent);
}

void QxProgressFromTo::startWithTarget(tessel::Node* target) {
    ActionInterval::startWithTarget(target);
    _bar = progressBarOf(target, _barKind, "qxprogressfromto");
}

void QxProgressFromTo::update(float time) {
    // From 20 to 80, time 0.25 gives 20 + 60 x 0.25 = 35. A null _bar makes the call do nothing.
    applyProgress(_bar, _barKind, _startPercent + (_endPercent - _startPercent) * time);
}
