/*
 * Moves one float property of a retained target along a curve, leaving the property itself to
 * virtual hooks. init must accept a target before modify is called; the caller supplies the time.
 */
#include "audio/RSPropertyModifier.h"

#include "base/Macros.h"

namespace Resonar {

RSPropertyModifier::RSPropertyModifier(int interpolationType, float startValue, float endValue)
    : _interpolator(interpolationType, startValue, endValue), _startValue(startValue), _endValue(endValue) {}

RSPropertyModifier::~RSPropertyModifier() {
    TS_SAFE_RELEASE(_target);
}

bool RSPropertyModifier::init(tessel::Ref* target) {
    // Done here and not in the constructor, where the virtual call would reach this class's
    // version and accept any object.
    TS_FAIL_IF(target == nullptr || !isAllowableTarget(target), false,
               "audio: property modifier refused its target: it needs a %s", allowableTypeName());
    target->retain();
    _target = target;
    return true;
}

void RSPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    // The end value is set before the target is stopped, so the property finishes exactly there
    // even if the last step was well short of 1.
    setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) {
        stopTarget();
    }
}

void RSPropertyModifier::setStartValue(float startValue) {
    _startValue = startValue;
    _interpolator.setStart(startValue);
}

void RSPropertyModifier::setEndValue(float endValue) {
    _endValue = endValue;
    // Both copies must agree: the curve uses the interpolator's, the final step uses _endValue,
    // and a mismatch would make the property jump at t = 1.
    _interpolator.setEnd(endValue);
}

void RSPropertyModifier::setTargetProperty(float) {}

float RSPropertyModifier::getTargetProperty() {
    return 0.0f;
}

void RSPropertyModifier::stopTarget() {}

bool RSPropertyModifier::isAllowableTarget(tessel::Ref*) const {
    return true;
}

const char* RSPropertyModifier::allowableTypeName() const {
    return "tessel::Ref";
}

} // namespace Resonar
