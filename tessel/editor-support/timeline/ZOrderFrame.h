// Sets its node's local z order on enter; the order is never interpolated.
#pragma once

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class ZOrderFrame : public Frame {
public:
    /// A new autoreleased frame (z order 0), or null when allocation fails.
    static ZOrderFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setZOrder(int zorder) { _zorder = zorder; }
    int getZOrder() const { return _zorder; }

protected:
    ZOrderFrame() = default;

    int _zorder = 0;
};

} // namespace mosaic::timeline
