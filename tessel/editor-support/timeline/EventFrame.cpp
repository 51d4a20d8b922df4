/*
 * Fires a named event through the timeline's action once the play head has reached the frame.
 * Entering checks the action cached by setNode, while emitEvent looks it up again through the
 * timeline.
 */
#include "editor-support/timeline/EventFrame.h"

#include <new>

#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/Timeline.h"

namespace mosaic::timeline {

EventFrame::EventFrame() {
    _enterWhenPassed = true;
}

EventFrame* EventFrame::create() {
    return autoreleased(new (std::nothrow) EventFrame());
}

void EventFrame::setNode(tessel::Node* node) {
    Frame::setNode(node);
    // The timeline must already be set here; otherwise the cached action stays null and onEnter
    // emits nothing.
    _action = _timeline ? _timeline->getActionTimeline() : nullptr;
}

void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    if (!_action) {
        return;
    }
    const int frameIndex = static_cast<int>(_frameIndex);
    // Both ends of the range count as inside.
    if (frameIndex < _action->getStartFrame() || frameIndex > _action->getEndFrame()) {
        return;
    }
    if (frameIndex <= currentFrameIndex) {
        emitEvent();
    }
}

Frame* EventFrame::clone() {
    EventFrame* frame = create();
    if (frame) {
        frame->setEvent(_event);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
