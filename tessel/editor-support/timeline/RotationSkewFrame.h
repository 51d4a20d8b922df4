// Turns its node by its two rotation-skew angles: set on enter, interpolated towards the next key frame's.
#pragma once

#include "editor-support/timeline/SkewFrame.h"

namespace mosaic::timeline {

class RotationSkewFrame : public SkewFrame {
public:
    /// A new autoreleased frame at (0, 0) degrees, or null when allocation fails.
    static RotationSkewFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    RotationSkewFrame() = default;
    void onApply(float percent) override;
};

} // namespace mosaic::timeline
