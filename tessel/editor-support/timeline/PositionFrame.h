// Moves its node: sets the position on enter and interpolates it towards the next key frame's.
#pragma once

#include "editor-support/timeline/Frame.h"
#include "math/Vec2.h"

namespace mosaic::timeline {

class PositionFrame : public Frame {
public:
    /// A new autoreleased frame at (0, 0), or null when allocation fails.
    static PositionFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPosition(const tessel::Vec2& position) { _position = position; }
    const tessel::Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    void setY(float y) { _position.y = y; }
    float getX() const { return _position.x; }
    float getY() const { return _position.y; }

protected:
    PositionFrame() = default;
    void onApply(float percent) override;

    tessel::Vec2 _position{0.0f, 0.0f};
    float _betweenX = 0.0f;
    float _betweenY = 0.0f;
};

} // namespace mosaic::timeline
