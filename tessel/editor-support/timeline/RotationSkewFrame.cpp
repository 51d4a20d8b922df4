/*
 * Writes both skew angles to the node on enter and stores how far each has to go, which onApply
 * scales by the percent and adds to the start angles.
 */
#include "editor-support/timeline/RotationSkewFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

RotationSkewFrame* RotationSkewFrame::create() {
    return autoreleased(new (std::nothrow) RotationSkewFrame());
}

void RotationSkewFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    _node->setRotationSkewX(_skewX);
    _node->setRotationSkewY(_skewY);
    if (_tween) {
        // Any SkewFrame serves as the target. Its angles are read through the getters because C++
        // bars access to the protected fields through a base class pointer.
        const auto* next = dynamic_cast<SkewFrame*>(nextFrame);
        _betweenSkewX = next ? next->getSkewX() - _skewX : 0.0f;
        _betweenSkewY = next ? next->getSkewY() - _skewY : 0.0f;
    }
}

void RotationSkewFrame::onApply(float percent) {
    if (_node && (_betweenSkewX != 0.0f || _betweenSkewY != 0.0f)) {
        _node->setRotationSkewX(_skewX + _betweenSkewX * percent);
        _node->setRotationSkewY(_skewY + _betweenSkewY * percent);
    }
}

Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* frame = create();
    if (frame) {
        frame->setSkewX(_skewX);
        frame->setSkewY(_skewY);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
