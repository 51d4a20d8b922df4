// Drives one float property of a target (a source handle, the engine, a long audio source) along an
// interpolation curve. Subclasses name the property and the target class.
#pragma once

#include "audio/RSFloatInterpolator.h"
#include "base/Ref.h"

namespace Resonar {

class RSPropertyModifier : public tessel::Ref {
public:
    ~RSPropertyModifier() override;

    /// Below 1: sets the target's property to the interpolated value. At 1 or more: sets the end value
    /// and, with stopTargetWhenComplete, stops the target.
    void modify(float t);

    float getStartValue() const { return _startValue; }
    /// Updates the interpolator too.
    void setStartValue(float startValue);
    float getEndValue() const { return _endValue; }
    void setEndValue(float endValue);
    int getInterpolationType() const { return _interpolator.getInterpolationType(); }
    void setInterpolationType(int interpolationType) {
        _interpolator.setInterpolationType(interpolationType);
    }
    bool getStopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

    tessel::Ref* getTarget() const { return _target; }

protected:
    RSPropertyModifier(int interpolationType, float startValue, float endValue);

    /// Retains the target. False, with a log line, when the target is null or not of the class the
    /// subclass drives (isAllowableTarget).
    bool init(tessel::Ref* target);

    // The hooks a subclass overrides; here they do nothing, read 0 and allow any object.
    virtual void setTargetProperty(float value);
    virtual float getTargetProperty();
    virtual void stopTarget();
    virtual bool isAllowableTarget(tessel::Ref* target) const;
    /// The name of the class isAllowableTarget accepts, for the log line.
    virtual const char* allowableTypeName() const;

    tessel::Ref* _target = nullptr;

private:
    RSFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    bool _stopTargetWhenComplete = false;
};

} // namespace Resonar
