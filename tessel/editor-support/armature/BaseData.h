// The transform and colour shared by a bone and a key frame of armature data. Angles are radians, y up.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"

namespace mosaic {

class BaseData : public tessel::Ref {
public:
    /// A new autoreleased object with the defaults below.
    static BaseData* create();

    BaseData() = default;
    ~BaseData() override = default;

    /// Takes the transform, the colour and its flag from the other object.
    virtual void copy(const BaseData* other);
    /// This object becomes to minus from: the values a tween adds over its span. With limit, a skew
    /// difference is brought into [-pi, pi] once (the short way round); to's tweenRotate then adds
    /// whole turns. zOrder and this object's tweenRotate are left alone. The colour differences are
    /// taken only when from or to uses colour; otherwise they are 0 and the flag false.
    virtual void subtract(const BaseData* from, const BaseData* to, bool limit);
    /// r, g, b, a from the colour; the flag is left alone.
    virtual void setColor(const tessel::ColorRGBA& color);
    /// The low 8 bits of r, g, b, a.
    virtual tessel::ColorRGBA getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    /// Whole extra turns added when tweening towards this value.
    float tweenRotate = 0.0f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace mosaic
