/*
 * Moves a node's anchor point: onEnter stores the difference to the next key and sets the start
 * value, from which onApply interpolates.
 */
#include "editor-support/timeline/AnchorPointFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

AnchorPointFrame* AnchorPointFrame::create() {
    return autoreleased(new (std::nothrow) AnchorPointFrame());
}

void AnchorPointFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    if (_tween) {
        const auto* next = dynamic_cast<AnchorPointFrame*>(nextFrame);
        _betweenAnchorPoint = next ? next->_anchorPoint - _anchorPoint : tessel::Vec2(0.0f, 0.0f);
    }
    _node->setAnchorPoint(_anchorPoint);
}

void AnchorPointFrame::onApply(float percent) {
    // A zero difference needs no call, since onEnter has set the anchor; otherwise 0.5 towards 1.0
    // at 0.5 percent gives 0.75.
    if (_node && (_betweenAnchorPoint.x != 0.0f || _betweenAnchorPoint.y != 0.0f)) {
        _node->setAnchorPoint(_betweenAnchorPoint * percent + _anchorPoint);
    }
}

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* frame = create();
    if (frame) {
        frame->setAnchorPoint(_anchorPoint);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
