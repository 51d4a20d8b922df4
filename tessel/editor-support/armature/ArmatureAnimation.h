// Plays the movements of one armature: picks a movement of the armature's animation data, starts the
// tween of every bone it animates, hides the bones it does not, and from then on advances a playback
// clock every frame: a blend-in span of durationTo frames, then the movement once or in a loop. Movement
// events (start, complete, loop complete) and the frame events the tweens pass over are queued and
// delivered to the two listeners from update, frame events first, each exactly once and in order, also
// when a listener plays another movement. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/RefVector.h"
#include "editor-support/armature/ProcessBase.h"

namespace mosaic {

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

enum MovementEventType {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventListener =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementName)>;
    using FrameEventListener = std::function<void(Bone* bone, const std::string& eventName,
                                                  int originFrameIndex, int currentFrameIndex)>;

    ArmatureAnimation();
    /// Releases the animation data and the user object.
    ~ArmatureAnimation() override;

    /// Called once by the armature right after construction; the armature is not retained.
    virtual bool init(Armature* armature);

    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    /// The user's speed factor, applied on top of the movement's own scale to the clock, every bone's
    /// tween and every child armature.
    virtual void setSpeedScale(float scale);
    virtual float getSpeedScale() const { return _speedScale; }
    virtual void setAnimationInternal(float) {}

    /// Plays the movement of that name. durationTo -1 takes the movement's own blend-in; loop below 0
    /// takes its own loop flag, 0 plays once, above 0 loops. An unknown name leaves the bones as they
    /// are and the animation without a current movement.
    virtual void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    using ProcessBase::play;
    virtual void playByIndex(int index, int durationTo = -1, int loop = -1) {
        playWithIndex(index, durationTo, loop);
    }
    /// The movement at that position of the animation data's names; an index outside them is logged and
    /// does nothing.
    virtual void playWithIndex(int index, int durationTo = -1, int loop = -1);
    /// Plays the movements one after another, each once; with loop the list starts again after its end.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1,
                               bool loop = true);
    /// The same by positions; a list holding an index outside the names is logged and does nothing.
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1,
                                 bool loop = true);

    /// Jumps to the frame of the current movement and plays on; the jump reports no frame events. Nothing
    /// without a current movement or for a frame outside it.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    /// The clock, every tween of the movement, then the queued events to the listeners. Called by the
    /// armature once per frame, and with 0 after play and gotoAndPlay.
    void update(float dt) override;

    /// Retains the new data and releases the old one.
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual tessel::Ref* getUserObject() { return _userObject; }
    virtual const tessel::Ref* getUserObject() const { return _userObject; }
    /// Retains the new object and releases the old one.
    virtual void setUserObject(tessel::Ref* userObject);

    /// Replaces the movement listener; an empty function removes it.
    void setMovementEventCallFunc(MovementEventListener listener) {
        _movementEventListener = std::move(listener);
    }
    /// Replaces the frame listener; an empty function removes it.
    void setFrameEventCallFunc(FrameEventListener listener) { _frameEventListener = std::move(listener); }

    /// Queued for the frame listener (nothing without one). Called by the tweens.
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                    int currentFrameIndex);
    /// Queued for the movement listener (nothing without one).
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementName);
    /// Plays the next movement of a list started by playWithNames or playWithIndexes.
    void updateMovementList();
    /// True while frame events are not queued: during a jump and while the frame listener runs.
    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }

    /// The name of the current movement ("" before the first play).
    const std::string& getCurrentMovementID() const { return _movementID; }
    MovementData* getMovementData() const { return _movementData; }
    /// How many records wait for delivery, frame events and movement events together.
    size_t getQueuedEventCount() const { return _frameEventQueue.size() + _movementEventQueue.size(); }

protected:
    void updateHandler() override;

private:
    struct QueuedFrameEvent {
        Bone* bone;
        std::string eventName;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct QueuedMovementEvent {
        Armature* armature;
        MovementEventType type;
        std::string movementName;
    };

    AnimationData* _animationData = nullptr;
    float _speedScale = 1.0f;
    MovementData* _movementData = nullptr;
    Armature* _armature = nullptr;
    std::string _movementID;
    tessel::RefVector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<QueuedFrameEvent> _frameEventQueue;
    std::deque<QueuedMovementEvent> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    unsigned int _movementIndex = 0;
    int _movementListDurationTo = -1;
    tessel::Ref* _userObject = nullptr;
    MovementEventListener _movementEventListener;
    FrameEventListener _frameEventListener;
};

} // namespace mosaic
