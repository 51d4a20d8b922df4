// Actions that last a given time: the timing rule that turns frame time into a fraction of the duration,
// the compositions (sequence, spawn, repeat, repeat forever, delay), and the actions that move, turn,
// scale, fade and tint a node. Positions are in points, angles in degrees, opacity and colour in bytes.
// The composition code is in ActionInterval.cpp, the node-changing actions in ActionIntervalTransform.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "2d/Action.h"
#include "2d/Animation.h"
#include "base/RefVector.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace tessel {

class EventCustom;
class SpriteFrame;

/// An action of a fixed duration. Each step adds the frame time (except the first, which shows the start
/// state) and applies update with elapsed / duration clamped to 0..1; a fraction that is not a number
/// counts as 1. Done when the elapsed time reaches the duration.
class ActionInterval : public FiniteTimeAction {
public:
    /// Seconds accumulated since the first step.
    float getElapsed() const { return _elapsed; }

    /// Null: an interval action that does not override it has no copy.
    ActionInterval* clone() const override;
    /// Null: an interval action that does not override it has no opposite.
    ActionInterval* reverse() const override;
    bool isDone() const override;
    /// The base start, then elapsed 0 and first tick: the next step shows fraction 0.
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    /// Sets the duration in seconds (0 becomes FLT_EPSILON, so the fraction never divides by zero),
    /// elapsed 0 and first tick. Returns true.
    bool initWithDuration(float durationSeconds);

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

/// The empty action of duration 0 that completes one-element sequences and spawns. Not an interval or
/// instant action: its step and update do nothing.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ExtraAction() = default;
};

/// Two actions one after the other; longer lists fold from the left, ((a1, a2), a3) ... The first part
/// takes the share of the time given by its duration. An instant first part runs completely in the
/// sequence's first step; an instant second part runs in the step that completes the sequence.
class Sequence : public ActionInterval {
public:
    /// The two in order; a null second makes (first, ExtraAction), a null first gives null.
    static Sequence* create(FiniteTimeAction* first, FiniteTimeAction* second);
    /// (action, ExtraAction); null for null.
    static Sequence* create(FiniteTimeAction* action);
    /// Three or more actions, folded from the left; the list ends at its first null.
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, FiniteTimeAction* second, FiniteTimeAction* third,
                            More... more) {
        return createFromList({first, second, third, static_cast<FiniteTimeAction*>(more)...});
    }
    /// Null for an empty vector; one element becomes (element, ExtraAction); otherwise folded from the
    /// left.
    static Sequence* create(const RefVector<FiniteTimeAction*>& actions);

    /// The sequence of the two parts, retained; its duration is the sum of theirs.
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    /// The parts' clones in order; null when a part has no clone.
    Sequence* clone() const override;
    /// The second part's reverse followed by the first's; null when a part has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Sequence() = default;
    ~Sequence() override;

    /// Folds the list from the left up to its first null.
    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    int _last = -1;
};

/// Two actions side by side. The shorter one is followed by a delay at creation, so both parts last the
/// spawn's duration.
class Spawn : public ActionInterval {
public:
    /// The two side by side; a null second makes (one, ExtraAction), a null first gives null.
    static Spawn* create(FiniteTimeAction* one, FiniteTimeAction* two);
    /// Null for an empty vector; one element becomes (element, ExtraAction); otherwise folded from the
    /// left.
    static Spawn* create(const RefVector<FiniteTimeAction*>& actions);

    /// Duration = the longer part's; the shorter part is replaced by (part, DelayTime of the difference).
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Spawn* clone() const override;
    /// The stored (lengthened) parts' reverses side by side; null when a part has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;
    ~Spawn() override;

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

/// An action played a number of times in a row. With an instant inner action the count stored is one
/// less than asked: the inner action runs times - 1 times, all in the step that completes the repeat.
class Repeat : public ActionInterval {
public:
    /// A new autoreleased repeat; null for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    /// The count asked for at creation.
    unsigned int getRequestedTimes() const { return _requestedTimes; }

    /// Done when every repetition has completed.
    bool isDone() const override;
    /// A repeat of the inner clone with the count asked for.
    Repeat* clone() const override;
    /// A repeat of the inner reverse with the count asked for; null without an inner reverse.
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Repeat() = default;
    ~Repeat() override;

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextTime = 0.0f;
    bool _innerIsInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
    unsigned int _requestedTimes = 0;
};

/// An interval action played again and again until it is removed; the time a step runs past the end of
/// one repetition is carried into the next. Never done; its own duration stays 0.
class RepeatForever : public ActionInterval {
public:
    /// A new autoreleased endless repeat; null for a null action.
    static RepeatForever* create(ActionInterval* action);

    bool initWithAction(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }

    bool isDone() const override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float time) override;

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

    ActionInterval* _innerAction = nullptr;
};

/// Waits for its duration and changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float durationSeconds);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

// --- Node-changing actions ---------------------------------------------------------------------------
// Every update does nothing while the target is null. The movement actions add up: each takes over
// whatever else moved the node since its own last write.

/// Turns to absolute angles by the shortest way (at most 180 degrees either side).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float durationSeconds, float angleDegrees);

    bool initWithDuration(float durationSeconds, float angleXDegrees, float angleYDegrees);

    RotateTo* clone() const override;
    /// Null: there is no opposite.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    float _dstAngleX = 0.0f;
    float _dstAngleY = 0.0f;
    float _startAngleX = 0.0f;
    float _startAngleY = 0.0f;
    float _diffAngleX = 0.0f;
    float _diffAngleY = 0.0f;
};

/// Turns by angles relative to the node's rotation when it starts.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float durationSeconds, float deltaAngleDegrees);
    static RotateBy* create(float durationSeconds, float deltaAngleXDegrees, float deltaAngleYDegrees);

    bool initWithDuration(float durationSeconds, float deltaAngleXDegrees, float deltaAngleYDegrees);

    RotateBy* clone() const override;
    /// The negated angles.
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    float _deltaAngleX = 0.0f;
    float _deltaAngleY = 0.0f;
    float _startAngleX = 0.0f;
    float _startAngleY = 0.0f;
};

/// Moves the node's 3D position by a delta.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float durationSeconds, const Vec2& delta);

    bool initWithDuration(float durationSeconds, const Vec3& delta);

    MoveBy* clone() const override;
    /// The negated delta (x, y and z).
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

/// Moves the node to a position (z ends at 0).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float durationSeconds, const Vec2& position);

    bool initWithDuration(float durationSeconds, const Vec3& position);

    MoveTo* clone() const override;
    /// Null: there is no opposite.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

/// Moves the node's 2D position by a delta in a number of parabolic jumps of a height.
class JumpBy : public ActionInterval {
public:
    /// With a negative jump count the action does not move.
    static JumpBy* create(float durationSeconds, const Vec2& delta, float height, int jumps);

    bool initWithDuration(float durationSeconds, const Vec2& delta, float height, int jumps);

    JumpBy* clone() const override;
    /// The negated delta, the same height and jumps.
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

/// Jumps to a position.
class JumpTo : public JumpBy {
public:
    /// With a negative jump count the action does not move.
    static JumpTo* create(float durationSeconds, const Vec2& position, float height, int jumps);

    bool initWithDuration(float durationSeconds, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    /// Null: there is no opposite.
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;

    Vec2 _endPosition;
    bool _moves = false;
};

/// A cubic Bezier curve: the end point and two control points.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

/// Moves the node's 2D position along a curve relative to where it starts. Only the base of BezierTo.
class BezierBy : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;

    bool initWithDuration(float durationSeconds, const BezierConfig& curve);

    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

/// Moves the node along a curve of absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float durationSeconds, const BezierConfig& curve);

    BezierTo* clone() const override;
    /// Null: there is no opposite.
    BezierTo* reverse() const override;
    /// The relative curve is each absolute point minus the node's position at the start.
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

    BezierConfig _toConfig;
};

/// Scales the node to end factors on all three axes.
class ScaleTo : public ActionInterval {
public:
    /// End scales (s, s, s).
    static ScaleTo* create(float durationSeconds, float scale);
    /// End scales (sx, sy, 1).
    static ScaleTo* createXY(float durationSeconds, float scaleX, float scaleY);

    bool initWithDuration(float durationSeconds, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    /// Null: there is no opposite.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;

    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    float _startScaleZ = 1.0f;
    float _endScaleX = 1.0f;
    float _endScaleY = 1.0f;
    float _endScaleZ = 1.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

/// Changes the node's opacity to a value. Values in between are truncated toward zero; an eased fraction
/// outside 0..1 is held at the byte range.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float durationSeconds, uint8_t opacity);

    bool initWithDuration(float durationSeconds, uint8_t opacity);

    /// The opacity read from the node at the start.
    uint8_t getFromOpacity() const { return _fromOpacity; }

    FadeTo* clone() const override;
    /// Null: there is no opposite.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

class FadeOut;

/// Fades to full opacity, or back to the opacity a linked fade-out started from.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float durationSeconds);

    /// A plain fade-in of the same duration (the reverse link is not copied).
    FadeIn* clone() const override;
    /// A fade-out linked to this fade-in: it returns to the opacity this one started from. This fade-in
    /// must outlive it (a sequence holding both does).
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    /// The fade this one reverses; not retained.
    void setReverseAction(FadeTo* action) { _reverseAction = action; }

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr;
};

/// Fades to transparency, or back to the opacity a linked fade-in started from.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float durationSeconds);

    /// A plain fade-out of the same duration (the reverse link is not copied).
    FadeOut* clone() const override;
    /// A fade-in linked to this fade-out; this fade-out must outlive it.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    /// The fade this one reverses; not retained.
    void setReverseAction(FadeTo* action) { _reverseAction = action; }

protected:
    FadeOut() = default;

    FadeTo* _reverseAction = nullptr;
};

/// Changes the node's colour to a value, channel by channel (truncated toward zero, held at 0..255).
class TintTo : public ActionInterval {
public:
    static TintTo* create(float durationSeconds, uint8_t red, uint8_t green, uint8_t blue);

    bool initWithDuration(float durationSeconds, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    /// Null: there is no opposite.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    ColorRGB _to;
    ColorRGB _from;
};

/// Plays a frame animation on a sprite: each frame is shown from its share of the loop on, the loop is
/// played the animation's number of times, and with the animation's restore flag the sprite's frame
/// from before is shown again at the stop. A frame with user information is announced with the custom
/// event AnimationFrame::kDisplayedNotification through the director's event dispatcher. The target
/// must be a Sprite; on any other node the action shows nothing.
class Animate : public ActionInterval {
public:
    /// A new autoreleased action; null for a null animation (logged).
    static Animate* create(Animation* animation);

    /// Duration = one loop x loops (FLT_EPSILON for 0); computes each frame's start as a fraction of one
    /// loop. An animation of zero delay units or zero delay per unit has no valid start times: nothing
    /// is shown.
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    /// Retains the new animation, releases the old; the timing is not recomputed.
    void setAnimation(Animation* animation);
    /// The index of the frame shown last.
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

    /// An animate over a clone of the animation.
    Animate* clone() const override;
    /// An animate over clones of the frames in reverse order, with the same delay per unit, loops and
    /// restore flag.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Animate() = default;
    ~Animate() override;

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    int _currentFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrame::DisplayedEventInfo _frameDisplayedEventInfo;
};

} // namespace tessel
