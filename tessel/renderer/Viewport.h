// The part of a render target a camera draws into, in pixels from the bottom-left corner.
#pragma once

namespace tessel::experimental {

struct Viewport {
    /// (0, 0, 1, 1): a one-pixel placeholder until the GL view sets the real one.
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}

    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

} // namespace tessel::experimental
