/*
 * Ties a property modifier to the gain of one source handle. A modifier reaches the caller
 * autoreleased after init succeeds, and is deleted at once when init fails.
 */
#include "audio/RSSoundSourceFader.h"

#include "audio/RSSoundSource.h"

namespace Resonar {

RSSoundSourceFader* RSSoundSourceFader::create(tessel::Ref* target, int interpolationType, float startValue,
                                               float endValue) {
    auto* modifier = new RSSoundSourceFader(interpolationType, startValue, endValue);
    if (!modifier->init(target)) {
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

RSSoundSource* RSSoundSourceFader::target() const {
    return static_cast<RSSoundSource*>(_target);
}

void RSSoundSourceFader::setTargetProperty(float value) {
    target()->setGain(value);
}

float RSSoundSourceFader::getTargetProperty() {
    // On a muted handle this is the remembered gain, not the 0 that OpenAL holds.
    return target()->getGain();
}

void RSSoundSourceFader::stopTarget() {
    target()->stop();
}

bool RSSoundSourceFader::isAllowableTarget(tessel::Ref* target) const {
    // A null target fails the cast too, so it is refused like one of another class.
    return dynamic_cast<RSSoundSource*>(target) != nullptr;
}

const char* RSSoundSourceFader::allowableTypeName() const {
    return "RSSoundSource";
}

} // namespace Resonar
