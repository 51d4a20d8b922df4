// Drives the timeline action of a nested layout: the action its node runs under the node's own tag is
// played (looping or once, over a clip or a range) or paused on one frame when the play head enters.
#pragma once

#include <string>

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class InnerActionFrame : public Frame {
public:
    enum InnerActionType : int { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };

    /// The clip name that plays the inner action from 0 to its whole duration.
    static constexpr const char* kAnimationAllName = "-- ALL --";

    /// A new autoreleased frame (single frame 0), or null when allocation fails.
    static InnerActionFrame* create();

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    void setStartFrameIndex(int frameIndex) { _startFrameIndex = frameIndex; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int frameIndex) { _endFrameIndex = frameIndex; }
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    /// Whether the range comes from the clip named by the animation name.
    void setEnterWithName(bool enterWithName) { _enterWithName = enterWithName; }
    bool isEnterWithName() const { return _enterWithName; }
    void setAnimationName(const std::string& name) { _animationName = name; }
    const std::string& getAnimationName() const { return _animationName; }

protected:
    InnerActionFrame() = default;

    int _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

} // namespace mosaic::timeline
