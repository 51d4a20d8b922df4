// The two skew angles a rotation-skew key frame animates, and their difference to the next key frame.
#pragma once

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class SkewFrame : public Frame {
public:
    void setSkewX(float skewX) { _skewX = skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

protected:
    SkewFrame() = default;

    float _skewX = 0.0f;
    float _skewY = 0.0f;
    float _betweenSkewX = 0.0f;
    float _betweenSkewY = 0.0f;
};

} // namespace mosaic::timeline
