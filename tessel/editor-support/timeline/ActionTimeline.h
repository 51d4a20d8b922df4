// Plays an editor timeline animation over a node tree: run on the layout's root like any action, it keeps
// its own clock in frames of 1/60 s, binds its timelines to the nodes by action tag when it starts, moves
// them on every step and reports named clips, frame-end callbacks and frame events.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "2d/Action.h"
#include "base/RefVector.h"
#include "editor-support/timeline/Timeline.h"

namespace mosaic::timeline {

/// A named clip: the frames startIndex..endIndex, and what to call when a step lands on its end.
struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(const std::string& clipName, int start, int end)
        : name(clipName), startIndex(start), endIndex(end) {}

    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    std::function<void()> clipEndCallBack;
};

class ActionTimeline : public tessel::Action {
public:
    using FrameEventCallFunc = std::function<void(Frame*)>;
    using FrameEndCallFunc = std::function<void()>;

    /// A new autoreleased action, paused at frame 0; null when allocation fails.
    static ActionTimeline* create();

    /// Releases every timeline and drops clips, callbacks and listeners.
    ~ActionTimeline() override;

    /// An independent copy: duration, speed, timelines (cloned) and clips with their end callbacks;
    /// paused at frame 0, without target, listeners or other callbacks.
    ActionTimeline* clone() const override;
    /// None: a timeline animation has no reverse.
    tessel::Action* reverse() const override { return nullptr; }
    /// Never: the action stays with its node until stopped or the node is cleaned up.
    bool isDone() const override { return false; }
    /// Takes the target's tag and binds each timeline to the node of the tree (depth first, the last
    /// one met wins) whose extension data carries the timeline's action tag.
    void startWithTarget(tessel::Node* target) override;
    void step(float deltaSeconds) override;

    /// Plays the clip of that name; nothing for an unknown name.
    virtual void play(const std::string& name, bool loop);
    virtual bool init();

    /// (start, loop true).
    virtual void gotoFrameAndPlay(int startIndex);
    /// (start, duration, loop).
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    /// (start, end, start, loop).
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    /// Plays startIndex..endIndex from currentFrameIndex, jumping every timeline there.
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    /// Jumps to the frame and pauses there; the end frame stays.
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause() { _playing = false; }
    virtual void resume() { _playing = true; }
    virtual bool isPlaying() const { return _playing; }

    /// 1 plays at 1/60 s per frame; 0 freezes the clock; a negative speed runs it back to the start frame.
    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    /// Length in frames.
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    /// Moves the clock only (not the timelines), and only inside startFrame..endFrame.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }

    /// Adding a timeline twice changes nothing.
    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const tessel::RefVector<Timeline*>& getTimelines() const { return _timelineList; }

    /// The first clip of a name stays; its end callback is registered on its end frame.
    virtual void addAnimationInfo(const AnimationInfo& animationInfo);
    virtual void removeAnimationInfo(const std::string& animationName);
    virtual bool isAnimationInfoExists(const std::string& animationName) const;
    /// The clip of that name; an empty clip for a name that has none.
    virtual AnimationInfo getAnimationInfo(const std::string& animationName) const;
    virtual void setAnimationEndCallFunc(const std::string& animationName, const FrameEndCallFunc& func);

    /// Runs func when a step lands on frameIndex; an empty function is ignored, one of the same key is
    /// replaced. Callbacks of one frame run in ascending byte order of their keys.
    virtual void addFrameEndCallFunc(int frameIndex, const std::string& funcKey,
                                     const FrameEndCallFunc& func);
    virtual void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
    virtual void removeFrameEndCallFuncs(int frameIndex);
    virtual void clearFrameEndCallFuncs();

    /// Receives the event frames the play head reaches or passes inside the range being played.
    void setFrameEventCallFunc(const FrameEventCallFunc& listener) { _frameEventListener = listener; }
    void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
    /// Called when the play head reaches the end frame.
    void setLastFrameCallFunc(const FrameEndCallFunc& listener) { _lastFrameListener = listener; }
    void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

    /// A jump of every timeline to the frame; nothing without a target.
    virtual void gotoFrame(int frameIndex);
    /// A playback step of every timeline to the frame.
    virtual void stepToFrame(int frameIndex);
    /// Runs the frame's callbacks from a copy, so that they may add or remove callbacks.
    virtual void emitFrameEndCallFuncs(int frameIndex);
    /// Hands an event frame to the frame-event listener, when there is one.
    virtual void emitFrameEvent(Frame* frame);

protected:
    ActionTimeline() = default;

    std::map<int, tessel::RefVector<Timeline*>> _timelineMap;
    tessel::RefVector<Timeline*> _timelineList;
    int _duration = 0;
    double _time = 0.0;
    float _timeSpeed = 1.0f;
    float _frameInterval = 1.0f / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;
    FrameEventCallFunc _frameEventListener;
    FrameEndCallFunc _lastFrameListener;
    std::map<int, std::map<std::string, FrameEndCallFunc>> _frameEndCallFuncs;
    std::map<std::string, AnimationInfo> _animationInfos;
};

} // namespace mosaic::timeline
