/*
 * Applies a stored visibility flag to the frame's node on entry, if there is one; a clone copies
 * the flag, then takes the rest through cloneProperty.
 */
#include "editor-support/timeline/VisibleFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

VisibleFrame* VisibleFrame::create() {
    return autoreleased(new (std::nothrow) VisibleFrame());
}

void VisibleFrame::onEnter(Frame*, int) {
    if (_node) {
        _node->setVisible(_visible);
    }
}

Frame* VisibleFrame::clone() {
    VisibleFrame* frame = create();
    if (frame) {
        frame->setVisible(_visible);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
