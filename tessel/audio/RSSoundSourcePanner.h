// Moves a source handle's pan.
#pragma once

#include "audio/RSPropertyModifier.h"

namespace Resonar {

class RSSoundSource;

class RSSoundSourcePanner : public RSPropertyModifier {
public:
    /// A new autoreleased modifier of the target's pan; null, with a log line, when the target is not
    /// a RSSoundSource. The target is retained.
    static RSSoundSourcePanner* create(tessel::Ref* target, int interpolationType, float startValue,
                                       float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(tessel::Ref* target) const override;
    const char* allowableTypeName() const override;

private:
    using RSPropertyModifier::RSPropertyModifier;
    RSSoundSource* target() const;
};

} // namespace Resonar
