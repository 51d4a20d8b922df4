// A view over the 64 x 64 headless surface (one point per pixel) for the widget and menu tests: the touch
// path and the scissor calls of the GL view, with no window behind it.
#pragma once

#include <cstdint>

#include "platform/GLView.h"

namespace tessel::test {

class SurfaceView : public GLView {
public:
    SurfaceView() { setFrameSize(64, 64); }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}

    // One finger, at GL coordinates (y up); the view gets surface pixels (y down) as a host sends them.
    void down(float x, float y) { send(&GLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&GLView::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&GLView::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { send(&GLView::handleTouchesCancel, x, y); }

private:
    using Handler = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    void send(Handler handler, float x, float y) {
        const intptr_t id = 3;
        const float ys = 64.0f - y;
        (this->*handler)(1, &id, &x, &ys);
    }
};

} // namespace tessel::test
