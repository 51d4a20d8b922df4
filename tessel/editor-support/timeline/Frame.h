// A key frame of a timeline: sets one property of its node when the play head enters it, and while the
// play head runs on towards the next key frame sets that property eased between the two values.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"

namespace tessel {
class Node;
}

namespace mosaic::timeline {

class Timeline;

class Frame : public tessel::Ref {
public:
    ~Frame() override = default;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }

    /// The timeline holding the frame; not retained.
    virtual void setTimeline(Timeline* timeline) { _timeline = timeline; }
    virtual Timeline* getTimeline() const { return _timeline; }

    /// The node whose property the frame sets; not retained.
    virtual void setNode(tessel::Node* node) { _node = node; }
    virtual tessel::Node* getNode() const { return _node; }

    /// Whether the property is interpolated towards the next key frame.
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }

    /// -1 custom curve, 0 linear, 1 to 30 the eased curves, 10000 never eased, others sine in-out.
    virtual void setTweenType(int tweenType) { _tweenType = tweenType; }
    virtual int getTweenType() const { return _tweenType; }

    /// Custom-curve points (x0, y0, ... x3, y3) or the elastic period in the first value.
    virtual void setEasingParams(const std::vector<float>& easingParams) { _easingParams = easingParams; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }

    /// Whether the frame is entered also when a step passes over it (event frames).
    virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

    /// The play head reached this key frame; nextFrame is the key frame after it (this one at the end).
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    /// Sets the property at the progress (0 to 1) towards the next key frame, eased; nothing when the
    /// frame is not tweened.
    virtual void apply(float percent);
    /// A new autoreleased frame of the same kind and values, without timeline and node.
    virtual Frame* clone() = 0;

    /// The property at the eased progress; the base sets nothing.
    virtual void onApply(float /*percent*/) {}
    /// The progress eased by the tween type; a custom curve without its eight values stays linear.
    virtual float tweenPercent(float percent);
    /// Hands the frame to the frame-event listener of the action holding its timeline.
    virtual void emitEvent();
    /// Copies index, tween flag, tween type and easing parameters from another frame.
    virtual void cloneProperty(Frame* frame);

protected:
    Frame() = default;

    /// The new frame autoreleased; null when its allocation failed.
    template <class Kind> static Kind* autoreleased(Kind* frame) {
        if (frame) {
            frame->autorelease();
        }
        return frame;
    }

    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _enterWhenPassed = false;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    Timeline* _timeline = nullptr;
    tessel::Node* _node = nullptr;
};

} // namespace mosaic::timeline
