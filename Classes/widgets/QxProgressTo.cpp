/*
 * Slides a bar from the percent it shows at start to a fixed target, and holds the two helpers
 * shared with QxProgressFromTo. progressBarOf checks the target against the bar kind once, at
 * start; applyProgress relies on that check at every update, so both must be given the same kind.
 */
#include "widgets/QxProgressTo.h"

#include <new>

#include "base/Log.h"
#include "ui/LoadingBar.h"
#include "widgets/QxSlidBar.h"

tessel::ui::LoadingBar* progressBarOf(tessel::Node* target, int barKind, const char* actionName) {
    if (barKind == 1) {
        auto* slidBar = dynamic_cast<qxui::QxSlidBar*>(target);
        TS_FAIL_IF(slidBar == nullptr, nullptr, "%s: kind 1 needs a QxSlidBar target", actionName);
        return slidBar;
    }
    if (barKind == 0) {
        auto* bar = dynamic_cast<tessel::ui::LoadingBar*>(target);
        TS_FAIL_IF(bar == nullptr, nullptr, "%s: kind 0 needs a loading bar target", actionName);
        return bar;
    }
    return nullptr; // another kind updates nothing
}

void applyProgress(tessel::ui::LoadingBar* bar, int barKind, float percent) {
    if (bar == nullptr) {
        return;
    }
    if (barKind == 1) {
        // The cast is valid because progressBarOf accepted the target for kind 1 by dynamic_cast.
        // It names QxSlidBar's own setPercent, which moves the marker as well.
        static_cast<qxui::QxSlidBar*>(bar)->setPercent(percent);
    } else {
        bar->setPercent(percent);
    }
}

QxProgressTo* QxProgressTo::create(int barKind, float durationSeconds, float targetPercent) {
    auto* action = new (std::nothrow) QxProgressTo();
    if (action == nullptr || !action->init(barKind, durationSeconds, targetPercent)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool QxProgressTo::init(int barKind, float durationSeconds, float targetPercent) {
    _barKind = barKind;
    _targetPercent = targetPercent;
    return initWithDuration(durationSeconds);
}

QxProgressTo* QxProgressTo::clone() const {
    return create(_barKind, getDuration(), _targetPercent);
}

void QxProgressTo::startWithTarget(tessel::Node* target) {
    ActionInterval::startWithTarget(target);
    _bar = progressBarOf(target, _barKind, "qxprogressto");
    if (_bar == nullptr) {
        if (auto* bar = dynamic_cast<tessel::ui::LoadingBar*>(target)) {
            _startPercent = bar->getPercent();
        }
        return;
    }
    // Read here rather than in init, so an action run after another begins from the percent that
    // one left.
    _startPercent = _bar->getPercent();
}

void QxProgressTo::update(float time) {
    // From 40 to a target of 100, time 0.5 gives 40 + 60 x 0.5 = 70.
    applyProgress(_bar, _barKind, _startPercent + (_targetPercent - _startPercent) * time);
}
