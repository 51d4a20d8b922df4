// Tints its node: sets the colour on enter and interpolates each channel towards the next key frame's.
#pragma once

#include "base/Types.h"
#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class ColorFrame : public Frame {
public:
    /// A new autoreleased white frame, or null when allocation fails.
    static ColorFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setColor(const tessel::ColorRGB& color) { _color = color; }
    const tessel::ColorRGB& getColor() const { return _color; }

protected:
    ColorFrame() = default;
    /// Overshooting curves stop at 0 and 255 rather than wrapping round to the other end.
    void onApply(float percent) override;

    tessel::ColorRGB _color{255, 255, 255};
    int _betweenRed = 0;
    int _betweenGreen = 0;
    int _betweenBlue = 0;
};

} // namespace mosaic::timeline
