/*
 * Ties a property modifier to the pitch of one source handle. Its hooks share the target kept by
 * the base class, and stopping goes to the source itself rather than to the engine.
 */
#include "audio/RSSoundSourcePitchBender.h"

#include "audio/RSSoundSource.h"

namespace Resonar {

RSSoundSourcePitchBender* RSSoundSourcePitchBender::create(tessel::Ref* target, int interpolationType,
                                                           float startValue, float endValue) {
    auto* modifier = new RSSoundSourcePitchBender(interpolationType, startValue, endValue);
    if (!modifier->init(target)) {
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

RSSoundSource* RSSoundSourcePitchBender::target() const {
    // Valid after init has accepted the target, since static_cast would not notice another class.
    return static_cast<RSSoundSource*>(_target);
}

void RSSoundSourcePitchBender::setTargetProperty(float value) {
    target()->setPitch(value);
}

float RSSoundSourcePitchBender::getTargetProperty() {
    return target()->getPitch();
}

void RSSoundSourcePitchBender::stopTarget() {
    // The result of stop is dropped, so an OpenAL error here does not reach the modifier.
    target()->stop();
}

bool RSSoundSourcePitchBender::isAllowableTarget(tessel::Ref* target) const {
    return dynamic_cast<RSSoundSource*>(target) != nullptr;
}

const char* RSSoundSourcePitchBender::allowableTypeName() const {
    return "RSSoundSource";
}

} // namespace Resonar
