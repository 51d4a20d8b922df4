/*
 * Turns the play head's entry into this frame into one command to another ActionTimeline that runs
 * on the same node. onEnter takes a start and end from the fields, from a named clip or from the
 * whole inner duration, then shortens the end to what the outer timeline has left. Without a node,
 * or without such an action on it, nothing happens.
 */
#include "editor-support/timeline/InnerActionFrame.h"

#include <new>

#include "2d/Node.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/Timeline.h"

namespace mosaic::timeline {

InnerActionFrame* InnerActionFrame::create() {
    return autoreleased(new (std::nothrow) InnerActionFrame());
}

void InnerActionFrame::onEnter(Frame*, int) {
    if (!_node) {
        return;
    }
    // The nested action took its node's tag when it started.
    auto* inner = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
    if (!inner) {
        return;
    }
    if (_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    // A name the inner action does not know leaves the range at the start and end fields.
    if (_enterWithName) {
        if (_animationName == kAnimationAllName) {
            start = 0;
            end = inner->getDuration();
        } else if (inner->isAnimationInfoExists(_animationName)) {
            const AnimationInfo info = inner->getAnimationInfo(_animationName);
            start = info.startIndex;
            end = info.endIndex;
        }
    }
    // The inner range ends no later than the outer animation does. In 64 bits: file values may be
    // anywhere in the 32-bit range.
    const ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (outer) {
        const long long duration = outer->getDuration();
        // With an outer duration of 100, this frame at 80 and an inner range of 10 to 50, left is
        // 100 - 80 - 50 + 10 = -20, so the end becomes 100 - 80 + 10 = 30 and 20 inner frames
        // play.
        const long long left = duration - static_cast<long long>(_frameIndex) - end + start;
        if (left < 0) {
            end = static_cast<int>(duration - static_cast<long long>(_frameIndex) + start);
        }
    }
    if (_innerActionType == LoopAction) {
        inner->gotoFrameAndPlay(start, end, true);
    } else if (_innerActionType == NoLoopAction) {
        inner->gotoFrameAndPlay(start, end, false);
    }
}

Frame* InnerActionFrame::clone() {
    InnerActionFrame* frame = create();
    if (frame) {
        frame->setInnerActionType(_innerActionType);
        frame->setStartFrameIndex(_startFrameIndex);
        frame->setEndFrameIndex(_endFrameIndex);
        frame->setSingleFrameIndex(_singleFrameIndex);
        frame->setAnimationName(_animationName);
        frame->setEnterWithName(_enterWithName);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
