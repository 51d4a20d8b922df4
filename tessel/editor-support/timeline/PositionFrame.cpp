/*
 * Splits a move in two: onEnter places the node and stores the difference to the next key frame,
 * and onApply adds that difference times the percent.
 */
#include "editor-support/timeline/PositionFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

PositionFrame* PositionFrame::create() {
    return autoreleased(new (std::nothrow) PositionFrame());
}

void PositionFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    _node->setPositionVec(_position);
    if (_tween) {
        // A missing next frame, or one of another type, gives a difference of 0, so onApply then
        // leaves the node where onEnter put it.
        const auto* next = dynamic_cast<PositionFrame*>(nextFrame);
        const tessel::Vec2 to = next ? next->_position : _position;
        _betweenX = to.x - _position.x;
        _betweenY = to.y - _position.y;
    }
}

void PositionFrame::onApply(float percent) {
    if (_node && (_betweenX != 0.0f || _betweenY != 0.0f)) {
        _node->setPositionXY(_position.x + _betweenX * percent, _position.y + _betweenY * percent);
    }
}

Frame* PositionFrame::clone() {
    PositionFrame* frame = create();
    if (frame) {
        frame->setPosition(_position);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
