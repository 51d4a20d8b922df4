// A named event of the animation: handed to the timeline action's frame-event listener when the play
// head reaches or passes it inside the range being played.
#pragma once

#include <string>

#include "editor-support/timeline/Frame.h"

namespace mosaic::timeline {

class ActionTimeline;

class EventFrame : public Frame {
public:
    /// A new autoreleased frame without an event, entered also when passed; null when allocation fails.
    static EventFrame* create();

    /// Also takes the timeline action of the frame's timeline, whose range decides whether it fires.
    void setNode(tessel::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

protected:
    EventFrame();

    std::string _event;
    ActionTimeline* _action = nullptr; // not retained
};

} // namespace mosaic::timeline
