// Draws the running scene, as the director draws a frame but with no time passing, into a frame buffer
// of its own at a chosen resolution, and reads it back: the tests step their frames on a small surface
// and look at a screen at full size. The scene's cameras that draw into the window draw into the
// capture's frame buffer for that one frame. While it draws, the GL view is sized to the frame buffer,
// so that the scissor clips of scroll views and layouts fall where they do on a device of that size.
#pragma once

#include "layoutcheck/Picture.h"
#include "math/Size.h"

namespace tessel::experimental {
class FrameBuffer;
} // namespace tessel::experimental

namespace tessel::layoutcheck {

class SceneCapture {
public:
    /// A capture of the design view (points) at `pixelsPerPoint`.
    SceneCapture(const Size& viewInPoints, float pixelsPerPoint);
    ~SceneCapture();
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    /// The running scene drawn now; an empty picture (logged) without a scene, a GL view or a frame
    /// buffer. Main thread, GL current.
    Picture draw();

private:
    bool makeFrameBuffer();

    Size _view;
    float _pixelsPerPoint;
    int _width;
    int _height;
    // Retained; with a colour and a depth-stencil target (clipping nodes draw their stencils).
    experimental::FrameBuffer* _frameBuffer = nullptr;
};

} // namespace tessel::layoutcheck
