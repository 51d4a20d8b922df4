// One key frame of one bone in one movement: the bone's values at frameIndex, how the tween to the
// next key frame runs, and what the frame shows or announces.
#pragma once

#include <string>

#include "base/Types.h"
#include "editor-support/armature/BaseData.h"

namespace mosaic {

class FrameData : public BaseData {
public:
    static FrameData* create();

    FrameData() = default;
    /// Frees the easing parameters.
    ~FrameData() override;

    FrameData(const FrameData&) = delete;
    FrameData& operator=(const FrameData&) = delete;

    /// The base copy, then, from another frame, its duration, easing (with a copy of its parameters),
    /// display index, blend function and tween flag. frameIndex and the event, movement and sound
    /// names stay this frame's own: a copy placed at another time must not fire the original's event.
    void copy(const BaseData* other) override;

    /// Replaces the easing parameters by a copy of count values (none when count is 0).
    void setEasingParams(const float* params, int count);

    int frameIndex = 0;
    int duration = 1;
    /// 0 linear, 10000 no interpolation, -1 the custom curve of easingParams, else an eased curve.
    int tweenEasing = 0;
    int easingParamCount = 0;
    float* easingParams = nullptr;
    bool isTween = true;
    /// -1 hides the bone's display.
    int displayIndex = 0;
    tessel::BlendFunc blendFunc = {1, 771};
    std::string event;
    std::string movement;
    std::string sound;
    std::string soundEffect;
};

} // namespace mosaic
