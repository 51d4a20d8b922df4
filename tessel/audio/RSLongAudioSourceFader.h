// Fades a long audio source's volume; completing with stop pauses it.
#pragma once

#include "audio/RSPropertyModifier.h"

namespace Resonar {

class RSLongAudioSource;

class RSLongAudioSourceFader : public RSPropertyModifier {
public:
    /// A new autoreleased modifier of the target's volume; null, with a log line, when the target is not
    /// a RSLongAudioSource. The target is retained.
    static RSLongAudioSourceFader* create(tessel::Ref* target, int interpolationType, float startValue,
                                          float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(tessel::Ref* target) const override;
    const char* allowableTypeName() const override;

private:
    using RSPropertyModifier::RSPropertyModifier;
    RSLongAudioSource* target() const;
};

} // namespace Resonar
