// Sets the blend function of its node on enter, when the node draws with one.
#pragma once

#include "base/Types.h"
#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class BlendFuncFrame : public Frame {
public:
    /// A new autoreleased frame (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), or null when allocation fails.
    static BlendFuncFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setBlendFunc(const tessel::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const tessel::BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    BlendFuncFrame() = default;

    tessel::BlendFunc _blendFunc = tessel::BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace mosaic::timeline
