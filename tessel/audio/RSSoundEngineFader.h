// Fades the sound engine's master gain.
#pragma once

#include "audio/RSPropertyModifier.h"

namespace Resonar {

class RSSoundEngine;

class RSSoundEngineFader : public RSPropertyModifier {
public:
    /// A new autoreleased modifier of the target's master gain; null, with a log line, when the target is not
    /// a RSSoundEngine. The target is retained.
    static RSSoundEngineFader* create(tessel::Ref* target, int interpolationType, float startValue,
                                      float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(tessel::Ref* target) const override;
    const char* allowableTypeName() const override;

private:
    using RSPropertyModifier::RSPropertyModifier;
    RSSoundEngine* target() const;
};

} // namespace Resonar
