// Shows or hides its node on enter; visibility is never interpolated.
#pragma once

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class VisibleFrame : public Frame {
public:
    /// A new autoreleased frame (visible), or null when allocation fails.
    static VisibleFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

protected:
    VisibleFrame() = default;

    bool _visible = true;
};

} // namespace mosaic::timeline
