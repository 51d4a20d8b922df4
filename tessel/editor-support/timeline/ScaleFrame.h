// Scales its node: sets both scales on enter and interpolates them towards the next key frame's.
#pragma once

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class ScaleFrame : public Frame {
public:
    /// A new autoreleased frame of scale (1, 1), or null when allocation fails.
    static ScaleFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    /// Both scales at once.
    void setScale(float scale) {
        _scaleX = scale;
        _scaleY = scale;
    }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

protected:
    ScaleFrame() = default;
    void onApply(float percent) override;

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _betweenScaleX = 0.0f;
    float _betweenScaleY = 0.0f;
};

} // namespace mosaic::timeline
