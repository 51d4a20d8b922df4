// The playback clock shared by an armature's animation and each bone's tween: frames elapsed in the
// current phase (a blend-in span, then the movement's passes), progress, loop mode, speed and the
// pause and completion flags. Frames last frameInterval seconds (1/60). Main thread only.
#pragma once

#include "base/Ref.h"

namespace mosaic {

/// Phase and loop behaviour of a clock; negative values are the blend-in modes.
enum PlaybackMode {
    SINGLE_FRAME = -4,  // the movement has no duration
    ONCE_BLEND_IN = -3, // non-looping movement, still blending in
    LOOP_BLEND_IN = -2, // looping movement, still blending in
    LOOP = 0,
    LOOP_BACK = 1, // a fresh clock's mode; behaves like LOOP
    ONCE = 2,
};

class ProcessBase : public tessel::Ref {
public:
    ProcessBase() = default;
    ~ProcessBase() override = default;
    ProcessBase(const ProcessBase&) = delete;
    ProcessBase& operator=(const ProcessBase&) = delete;

    /// Starts the clock: playing, not paused, not complete, at frame 0 of a first phase of durationTo
    /// frames. durationTween and loop are the caller's to store: it sets them after this call.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    /// Advances by dt seconds times the process scale, then runs updateHandler. Nothing while paused
    /// or complete, for a clock without duration, or for a frame longer than one second (dropped).
    virtual void update(float dt);
    /// The frame the progress has reached within the movement, truncated.
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float scale) { _processScale = scale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    /// Progress through the current phase; 1 or more once the phase has ended.
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }

    /// Leaves a blend-in mode for the main one and makes the next phase one pass long.
    virtual void gotoFrame(int frameIndex);

    int getLoopType() const { return _loopType; }
    float getCurrentFrame() const { return _currentFrame; }
    int getNextFrameIndex() const { return _nextFrameIndex; }
    int getDurationTween() const { return _durationTween; }

protected:
    /// Runs after every step that advanced the clock; the base does nothing.
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true; // a fresh clock counts as finished
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = LOOP_BACK;
    int _tweenEasing = 0;
    float _frameInterval = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0; // length of the current phase in frames
};

} // namespace mosaic
