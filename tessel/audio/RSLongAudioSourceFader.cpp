/*
 * Fades the volume of a long audio source by filling in the property modifier's hooks with that
 * source's volume and pause calls.
 */
#include "audio/RSLongAudioSourceFader.h"

#include "audio/RSLongAudioSource.h"

namespace Resonar {

RSLongAudioSourceFader* RSLongAudioSourceFader::create(tessel::Ref* target, int interpolationType,
                                                       float startValue, float endValue) {
    auto* modifier = new RSLongAudioSourceFader(interpolationType, startValue, endValue);
    if (!modifier->init(target)) {
        // Not autoreleased yet, so it can be deleted directly.
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

RSLongAudioSource* RSLongAudioSourceFader::target() const {
    // The static cast relies on init having refused targets that fail the dynamic_cast in
    // isAllowableTarget.
    return static_cast<RSLongAudioSource*>(_target);
}

void RSLongAudioSourceFader::setTargetProperty(float value) {
    target()->setVolume(value);
}

float RSLongAudioSourceFader::getTargetProperty() {
    return target()->getVolume();
}

void RSLongAudioSourceFader::stopTarget() {
    // Pausing rather than stopping keeps resume() usable, since a stopped source ignores it.
    target()->pause();
}

bool RSLongAudioSourceFader::isAllowableTarget(tessel::Ref* target) const {
    return dynamic_cast<RSLongAudioSource*>(target) != nullptr;
}

const char* RSLongAudioSourceFader::allowableTypeName() const {
    return "RSLongAudioSource";
}

} // namespace Resonar
