/*
 * Gives the node this key frame's scales on enter and stores the way to the next ones, which
 * onApply covers in proportion to the percent.
 */
#include "editor-support/timeline/ScaleFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

ScaleFrame* ScaleFrame::create() {
    return autoreleased(new (std::nothrow) ScaleFrame());
}

void ScaleFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    _node->setScaleX(_scaleX);
    _node->setScaleY(_scaleY);
    if (_tween) {
        const auto* next = dynamic_cast<ScaleFrame*>(nextFrame);
        _betweenScaleX = next ? next->_scaleX - _scaleX : 0.0f;
        _betweenScaleY = next ? next->_scaleY - _scaleY : 0.0f;
    }
}

void ScaleFrame::onApply(float percent) {
    if (_node && (_betweenScaleX != 0.0f || _betweenScaleY != 0.0f)) {
        // From 1 to 2 at 0.25 the scale is 1 + 1 * 0.25 = 1.25. Each step starts from the key
        // frame's own value, so rounding errors do not add up.
        _node->setScaleX(_scaleX + _betweenScaleX * percent);
        _node->setScaleY(_scaleY + _betweenScaleY * percent);
    }
}

Frame* ScaleFrame::clone() {
    ScaleFrame* frame = create();
    if (frame) {
        frame->setScaleX(_scaleX);
        frame->setScaleY(_scaleY);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
