/*
 * Tweens a node's colour from signed channel differences. onEnter stores the differences to the
 * next key frame, and onApply scales them by the progress received from Frame::apply, so a frame
 * has to be entered before it is applied.
 */
#include "editor-support/timeline/ColorFrame.h"

#include <new>

#include "2d/Node.h"
#include "editor-support/timeline/FrameChannel.h"

namespace mosaic::timeline {

ColorFrame* ColorFrame::create() {
    return autoreleased(new (std::nothrow) ColorFrame());
}

void ColorFrame::onEnter(Frame* nextFrame, int) {
    if (!_node) {
        return;
    }
    _node->setColor(_color);
    if (_tween) {
        const auto* next = dynamic_cast<ColorFrame*>(nextFrame);
        // Without a following colour frame the target is this frame's own colour, so the
        // differences become zero and onApply leaves the node alone.
        const tessel::ColorRGB to = next ? next->_color : _color;
        // Kept as int since a channel may fall: 200 to 50 stores -150, and halfway gives 125.
        _betweenRed = int(to.r) - int(_color.r);
        _betweenGreen = int(to.g) - int(_color.g);
        _betweenBlue = int(to.b) - int(_color.b);
    }
}

void ColorFrame::onApply(float percent) {
    if (_node && (_betweenRed != 0 || _betweenGreen != 0 || _betweenBlue != 0)) {
        _node->setColor(tessel::ColorRGB(channelAt(_color.r, _betweenRed, percent),
                                         channelAt(_color.g, _betweenGreen, percent),
                                         channelAt(_color.b, _betweenBlue, percent)));
    }
}

Frame* ColorFrame::clone() {
    ColorFrame* frame = create();
    if (frame) {
        frame->setColor(_color);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
