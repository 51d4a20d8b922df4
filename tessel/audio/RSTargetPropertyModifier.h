// The property modifier of one target class: Access names the class and says how its property is read,
// written and how the target stops when the modifier completes. The named modifiers (faders, the panner,
// the pitch bender) are this template over their own Access.
#pragma once

#include <new>

#include "audio/RSPropertyModifier.h"

namespace Resonar {

template <class Target, class Access> class RSTargetPropertyModifier : public RSPropertyModifier {
public:
    /// A new autoreleased modifier of the target's property; null, with a log line, when the target is
    /// not a Target. The target is retained.
    static RSTargetPropertyModifier* create(tessel::Ref* target, int interpolationType, float startValue,
                                            float endValue) {
        auto* modifier = new (std::nothrow) RSTargetPropertyModifier(interpolationType, startValue, endValue);
        if (modifier == nullptr || !modifier->init(target)) {
            delete modifier;
            return nullptr;
        }
        modifier->autorelease();
        return modifier;
    }

protected:
    void setTargetProperty(float value) override { Access::set(*target(), value); }
    float getTargetProperty() override { return Access::get(*target()); }
    void stopTarget() override { Access::stop(*target()); }
    bool isAllowableTarget(tessel::Ref* candidate) const override {
        return dynamic_cast<Target*>(candidate) != nullptr;
    }
    const char* allowableTypeName() const override { return Access::kTypeName; }

private:
    using RSPropertyModifier::RSPropertyModifier;
    // init checked the class, so the cast is safe whenever a hook runs.
    Target* target() const { return static_cast<Target*>(_target); }
};

} // namespace Resonar
