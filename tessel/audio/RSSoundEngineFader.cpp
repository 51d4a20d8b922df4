/*
 * Ties a property modifier to the sound engine's master gain. The factory hands out an object once
 * init has accepted the target, and the hooks then work on that stored target.
 */
#include "audio/RSSoundEngineFader.h"

#include "audio/RSSoundEngine.h"

namespace Resonar {

RSSoundEngineFader* RSSoundEngineFader::create(tessel::Ref* target, int interpolationType, float startValue,
                                               float endValue) {
    auto* modifier = new RSSoundEngineFader(interpolationType, startValue, endValue);
    if (!modifier->init(target)) {
        delete modifier;
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

RSSoundEngine* RSSoundEngineFader::target() const {
    // The cast does no check at run time; it relies on isAllowableTarget having passed.
    return static_cast<RSSoundEngine*>(_target);
}

void RSSoundEngineFader::setTargetProperty(float value) {
    // While the engine is muted this changes the gain to come back to, so a fade stays silent.
    target()->setMasterGain(value);
}

float RSSoundEngineFader::getTargetProperty() {
    return target()->getMasterGain();
}

void RSSoundEngineFader::stopTarget() {
    target()->stopAllSounds();
}

bool RSSoundEngineFader::isAllowableTarget(tessel::Ref* target) const {
    return dynamic_cast<RSSoundEngine*>(target) != nullptr;
}

const char* RSSoundEngineFader::allowableTypeName() const {
    return "RSSoundEngine";
}

} // namespace Resonar
