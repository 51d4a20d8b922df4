/*
 * Creates key frames and copies one into another, each frame owning its own array of easing
 * parameters. A copy takes the base values, then timing and look, and ends in setEasingParams,
 * which allocates the array.
 */
#include "editor-support/armature/FrameData.h"

#include <algorithm>
#include <new>

namespace mosaic {

FrameData* FrameData::create() {
    auto* data = new (std::nothrow) FrameData();
    if (data) {
        data->autorelease();
    }
    return data;
}

FrameData::~FrameData() {
    delete[] easingParams;
}

void FrameData::copy(const BaseData* other) {
    BaseData::copy(other);
    const auto* frame = dynamic_cast<const FrameData*>(other);
    // Copying a frame onto itself must stop here: setEasingParams frees the old array before it
    // reads the source.
    if (!frame || frame == this) {
        return;
    }
    duration = frame->duration;
    tweenEasing = frame->tweenEasing;
    displayIndex = frame->displayIndex;
    blendFunc = frame->blendFunc;
    isTween = frame->isTween;
    setEasingParams(frame->easingParams, frame->easingParamCount);
}

void FrameData::setEasingParams(const float* params, int count) {
    delete[] easingParams;
    easingParams = nullptr;
    easingParamCount = 0;
    if (count <= 0 || !params) {
        return;
    }
    easingParams = new (std::nothrow) float[static_cast<size_t>(count)];
    if (!easingParams) {
        return;
    }
    std::copy(params, params + count, easingParams);
    // Set last, so a failed allocation leaves null with count 0.
    easingParamCount = count;
}

} // namespace mosaic
