// The key frames of one property of one node, found by the node's action tag. Turns a frame number into
// the current key frame and the progress towards the next one: by binary search for jumps, by walking
// forward (entering the passed frames that want it) for playback steps.
#pragma once

#include "base/RefVector.h"
#include "editor-support/timeline/Frame.h"

namespace tessel {
class Node;
}

namespace mosaic::timeline {

class ActionTimeline;

class Timeline : public tessel::Ref {
public:
    /// A new autoreleased empty timeline, or null when allocation fails.
    static Timeline* create();

    /// Releases every frame.
    ~Timeline() override;

    /// A jump: finds the key frame by binary search and applies it. Nothing without frames.
    virtual void gotoFrame(unsigned int frameIndex);
    /// A playback step forward: walks the key frames from the current one and applies the new one.
    virtual void stepToFrame(unsigned int frameIndex);

    virtual const tessel::RefVector<Frame*>& getFrames() const { return _frames; }
    /// Frames are searched in the order added, which must be ascending frame index.
    virtual void addFrame(Frame* frame);
    virtual void insertFrame(Frame* frame, int index);
    /// The first occurrence only; a frame the timeline does not hold is left alone.
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }

    /// Hands the node to every frame; the timeline itself keeps none (getNode stays null).
    virtual void setNode(tessel::Node* node);
    virtual tessel::Node* getNode() const { return _node; }

    /// Set by the timeline action that takes the timeline; not retained.
    virtual void setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }
    virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    /// A new autoreleased timeline with the same tag and a clone of every frame; no node, no action.
    virtual Timeline* clone();

    /// The key frame entered last; null before the first jump or step.
    Frame* getCurrentKeyFrame() const { return _currentKeyFrame; }
    /// Frame number of the current key frame (0 before the first key frame).
    int getCurrentKeyFrameIndex() const { return _currentKeyFrameIndex; }
    /// Frames from the current key frame to the next one (0 at the last).
    int getBetweenDuration() const { return _betweenDuration; }

protected:
    Timeline() = default;

    /// Applies the current key frame at the progress of frameIndex through its span.
    virtual void apply(unsigned int frameIndex);
    virtual void binarySearchKeyFrame(unsigned int frameIndex);
    virtual void updateCurrentKeyFrame(unsigned int frameIndex);

    tessel::RefVector<Frame*> _frames;
    Frame* _currentKeyFrame = nullptr; // not retained
    int _currentKeyFrameIndex = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    int _betweenDuration = 0;
    int _actionTag = 0;
    ActionTimeline* _actionTimeline = nullptr;
    tessel::Node* _node = nullptr;
};

} // namespace mosaic::timeline
