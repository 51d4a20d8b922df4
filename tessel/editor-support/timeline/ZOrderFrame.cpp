/*
 * Applies a stored local z order to the frame's node on entry, if there is one; a clone copies it,
 * then takes the rest through cloneProperty.
 */
#include "editor-support/timeline/ZOrderFrame.h"

#include <new>

#include "2d/Node.h"

namespace mosaic::timeline {

ZOrderFrame* ZOrderFrame::create() {
    return autoreleased(new (std::nothrow) ZOrderFrame());
}

void ZOrderFrame::onEnter(Frame*, int) {
    if (_node) {
        _node->setLocalZOrder(_zorder);
    }
}

Frame* ZOrderFrame::clone() {
    ZOrderFrame* frame = create();
    if (frame) {
        frame->setZOrder(_zorder);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
