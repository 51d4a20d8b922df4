/*
 * Applies a blend function once, when the key frame is entered, with no interpolation; the cast to
 * BlendProtocol leaves a null node or one without that interface untouched.
 */
#include "editor-support/timeline/BlendFuncFrame.h"

#include <new>

#include "2d/Node.h"
#include "renderer/BlendProtocol.h"

namespace mosaic::timeline {

BlendFuncFrame* BlendFuncFrame::create() {
    return autoreleased(new (std::nothrow) BlendFuncFrame());
}

void BlendFuncFrame::onEnter(Frame*, int) {
    if (auto* blending = dynamic_cast<tessel::BlendProtocol*>(_node)) {
        blending->setBlendFunc(_blendFunc);
    }
}

Frame* BlendFuncFrame::clone() {
    BlendFuncFrame* frame = create();
    if (frame) {
        frame->setBlendFunc(_blendFunc);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
