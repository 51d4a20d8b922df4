// The finger moves and cancellations the screen fixture lacks, sent to the view as the window host
// sends them (design points of a 960-point screen, one finger).
#pragma once

#include <cstdint>

#include "base/Director.h"
#include "platform/GLView.h"

namespace page_touches {

inline void send(void (tessel::GLView::*handler)(int, const intptr_t[], const float[], const float[]),
                 float x, float y) {
    constexpr float kPointsPerPixel = 4.0f;
    tessel::GLView* view = tessel::Director::getInstance()->getOpenGLView();
    const intptr_t id = 1;
    const float px = x / kPointsPerPixel;
    const float py = view->getFrameSize().height - y / kPointsPerPixel;
    (view->*handler)(1, &id, &px, &py);
}

inline void move(float x, float y) {
    send(&tessel::GLView::handleTouchesMove, x, y);
}

inline void cancel(float x, float y) {
    send(&tessel::GLView::handleTouchesCancel, x, y);
}

} // namespace page_touches
