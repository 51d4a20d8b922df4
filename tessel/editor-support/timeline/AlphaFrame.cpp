/*
 * Fades a node's opacity: onEnter applies this key's value and stores the difference to the next
 * key, which onApply then scales by the percentage.
 */
#include "editor-support/timeline/AlphaFrame.h"

#include <new>

#include "2d/Node.h"
#include "editor-support/timeline/FrameChannel.h"

namespace mosaic::timeline {

AlphaFrame* AlphaFrame::create() {
    return autoreleased(new (std::nothrow) AlphaFrame());
}

void AlphaFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    _node->setOpacity(_alpha);
    if (_tween) {
        const auto* next = dynamic_cast<AlphaFrame*>(nextFrame);
        // Taken as signed ints so that a fade down works: 200 towards 50 gives -150.
        _betweenAlpha = next ? int(next->_alpha) - int(_alpha) : 0;
    }
}

void AlphaFrame::onApply(float percent) {
    if (_node) {
        _node->setOpacity(channelAt(_alpha, _betweenAlpha, percent));
    }
}

Frame* AlphaFrame::clone() {
    AlphaFrame* frame = create();
    if (frame) {
        frame->setAlpha(_alpha);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
