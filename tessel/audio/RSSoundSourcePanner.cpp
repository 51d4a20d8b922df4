/*
 * Ties a property modifier to the pan of one source handle, the x of the source's position.
 * Reading, writing and stopping go through the typed target, which needs a successful init first.
 */
#include "audio/RSSoundSourcePanner.h"

#include "audio/RSSoundSource.h"

namespace Resonar {

RSSoundSourcePanner* RSSoundSourcePanner::create(tessel::Ref* target, int interpolationType, float startValue,
                                                 float endValue) {
    auto* modifier = new RSSoundSourcePanner(interpolationType, startValue, endValue);
    if (!modifier->init(target)) {
        // Not yet autoreleased here, so a refused modifier has to be deleted by hand.
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

RSSoundSource* RSSoundSourcePanner::target() const {
    return static_cast<RSSoundSource*>(_target);
}

void RSSoundSourcePanner::setTargetProperty(float value) {
    // The value goes on unclamped; -1 is left, 0 the middle and 1 right.
    target()->setPan(value);
}

float RSSoundSourcePanner::getTargetProperty() {
    return target()->getPan();
}

void RSSoundSourcePanner::stopTarget() {
    target()->stop();
}

bool RSSoundSourcePanner::isAllowableTarget(tessel::Ref* target) const {
    return dynamic_cast<RSSoundSource*>(target) != nullptr;
}

const char* RSSoundSourcePanner::allowableTypeName() const {
    return "RSSoundSource";
}

} // namespace Resonar
