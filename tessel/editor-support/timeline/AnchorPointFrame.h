// Moves its node's anchor point: set on enter, interpolated towards the next key frame's.
#pragma once

#include "editor-support/timeline/Frame.h"
#include "math/Vec2.h"

namespace mosaic::timeline {

class AnchorPointFrame : public Frame {
public:
    /// A new autoreleased frame with the anchor (0.5, 0.5), or null when allocation fails.
    static AnchorPointFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAnchorPoint(const tessel::Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    const tessel::Vec2& getAnchorPoint() const { return _anchorPoint; }

protected:
    AnchorPointFrame() = default;
    void onApply(float percent) override;

    tessel::Vec2 _betweenAnchorPoint{0.0f, 0.0f};
    tessel::Vec2 _anchorPoint{0.5f, 0.5f};
};

} // namespace mosaic::timeline
