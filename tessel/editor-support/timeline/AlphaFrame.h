// Fades its node: sets the opacity on enter and interpolates it towards the next key frame's.
#pragma once

#include <cstdint>

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class AlphaFrame : public Frame {
public:
    /// A new autoreleased opaque frame, or null when allocation fails.
    static AlphaFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

protected:
    AlphaFrame() = default;
    /// Sets the opacity on every call, also between equal values; held to 0..255 like colours.
    void onApply(float percent) override;

    uint8_t _alpha = 255;
    int _betweenAlpha = 0;
};

} // namespace mosaic::timeline
