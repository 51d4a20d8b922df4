// The interval actions that change a node: move, jump, Bezier, rotate, scale, fade and tint.
#include <cmath>
#include <new>

#include "2d/ActionCreate.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "2d/TweenFunction.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace tessel {

namespace {
using action_create::finishCreate;

// A channel between two bytes at fraction t, truncated toward zero. Eased fractions may leave 0..1
// (back and elastic curves); the value is held at the byte range instead of wrapping round.
uint8_t byteBetween(uint8_t from, uint8_t to, float t) {
    // The subtraction is done in int, so a falling channel gives a negative span: 200 to 100 at t
    // 0.25 is 200 - 25 = 175.
    const float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
    // Written as a negated test so that a NaN fraction also ends here; converting NaN or an
    // out-of-range float to uint8_t is undefined.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(value);
}

} // namespace

// --- RotateTo --------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float durationSeconds, float angleDegrees) {
    return finishCreate(new (std::nothrow) RotateTo(), [&](RotateTo* a) {
        // One angle serves both axes, so a node that starts with equal skews keeps to the
        // single-rotation path of applyRotation.
        return a->initWithDuration(durationSeconds, angleDegrees, angleDegrees);
    });
}

// Stores only the absolute destination. The amount to turn depends on the node and is worked out
// in startWithTarget, so an action must be started before it is updated.
bool RotateTo::initWithDuration(float durationSeconds, float angleXDegrees, float angleYDegrees) {
    ActionInterval::initWithDuration(durationSeconds);
    _dstAngleX = angleXDegrees;
    _dstAngleY = angleYDegrees;
    return true;
}

RotateTo* RotateTo::clone() const {
    return finishCreate(new (std::nothrow) RotateTo(),
                        [&](RotateTo* a) { return a->initWithDuration(_duration, _dstAngleX, _dstAngleY); });
}

// The destination alone does not say where the turn began, so there is no opposite action to
// build; callers must expect null.
RotateTo* RotateTo::reverse() const {
    return nullptr;
}

namespace {
// Brings the start angle into (-360, 360) and picks the shorter way round to the destination.
void shortestTurn(float* start, float destination, float* difference) {
    *start = *start > 0.0f ? std::fmod(*start, 360.0f) : std::fmod(*start, -360.0f);
    *difference = destination - *start;
    // Start 350 and destination 10 give -340, which the second test turns into 20: the node goes
    // forward to 370, the same heading as 10. A difference of exactly 180 or -180 is left alone.
    if (*difference > 180.0f) {
        *difference -= 360.0f;
    }
    // Never undoes the step above: a difference just over 180 becomes one just over -180, so at
    // most one of the two corrections applies.
    if (*difference < -180.0f) {
        *difference += 360.0f;
    }
}

void applyRotation(Node* target, float startX, float startY, float deltaX, float deltaY, float t) {
    // With equal starts and equal deltas the two axes agree at every t, so one rotation value
    // describes both. If either differs, each axis has to be written by itself.
    if (startX == startY && deltaX == deltaY) {
        target->setRotation(startX + deltaX * t);
    } else {
        target->setRotationSkewX(startX + deltaX * t);
        target->setRotationSkewY(startY + deltaY * t);
    }
}
} // namespace

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // The axes are read separately because a skewed node may have a different angle on each.
    _startAngleX = target->getRotationSkewX();
    _startAngleY = target->getRotationSkewY();
    // The stored start is replaced by its reduced form, so a node at 730 degrees is written as 10
    // on an update at time 0, which looks the same but reads back differently.
    shortestTurn(&_startAngleX, _dstAngleX, &_diffAngleX);
    shortestTurn(&_startAngleY, _dstAngleY, &_diffAngleY);
}

void RotateTo::update(float time) {
    if (_target) {
        applyRotation(_target, _startAngleX, _startAngleY, _diffAngleX, _diffAngleY, time);
    }
}

// --- RotateBy --------------------------------------------------------------------------------------

RotateBy* RotateBy::create(float durationSeconds, float deltaAngleDegrees) {
    return create(durationSeconds, deltaAngleDegrees, deltaAngleDegrees);
}

RotateBy* RotateBy::create(float durationSeconds, float deltaAngleXDegrees, float deltaAngleYDegrees) {
    return finishCreate(new (std::nothrow) RotateBy(), [&](RotateBy* a) {
        return a->initWithDuration(durationSeconds, deltaAngleXDegrees, deltaAngleYDegrees);
    });
}

// The deltas are kept as given, without the shortening RotateTo applies, so 720 means two full
// turns and the sign chooses the direction.
bool RotateBy::initWithDuration(float durationSeconds, float deltaAngleXDegrees, float deltaAngleYDegrees) {
    ActionInterval::initWithDuration(durationSeconds);
    _deltaAngleX = deltaAngleXDegrees;
    _deltaAngleY = deltaAngleYDegrees;
    return true;
}

// Built from the configured deltas alone; start angles are not carried over, since the copy reads
// them from its own node when started.
RotateBy* RotateBy::clone() const {
    return create(_duration, _deltaAngleX, _deltaAngleY);
}

RotateBy* RotateBy::reverse() const {
    return create(_duration, -_deltaAngleX, -_deltaAngleY);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startAngleX = target->getRotationSkewX();
        _startAngleY = target->getRotationSkewY();
    }
}

void RotateBy::update(float time) {
    if (_target) {
        applyRotation(_target, _startAngleX, _startAngleY, _deltaAngleX, _deltaAngleY, time);
    }
}

// --- MoveBy / MoveTo -------------------------------------------------------------------------------

MoveBy* MoveBy::create(float durationSeconds, const Vec2& delta) {
    return finishCreate(new (std::nothrow) MoveBy(), [&](MoveBy* a) {
        // The z delta is 0, so a 2D move leaves the node's depth as it is.
        return a->initWithDuration(durationSeconds, Vec3(delta.x, delta.y, 0.0f));
    });
}

bool MoveBy::initWithDuration(float durationSeconds, const Vec3& delta) {
    ActionInterval::initWithDuration(durationSeconds);
    _positionDelta = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return finishCreate(new (std::nothrow) MoveBy(),
                        [&](MoveBy* a) { return a->initWithDuration(_duration, _positionDelta); });
}

MoveBy* MoveBy::reverse() const {
    return finishCreate(new (std::nothrow) MoveBy(),
                        [&](MoveBy* a) { return a->initWithDuration(_duration, -_positionDelta); });
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startPosition = target->getPosition3D();
        // Starting both positions equal makes the first update see no outside movement.
        _previousPosition = _startPosition;
    }
}

void MoveBy::update(float time) {
    if (!_target) {
        return;
    }
    // Take over whatever else moved the node since this action's last write, so moves add up.
    const Vec3 current = _target->getPosition3D();
    // Example in x: start 0 and delta 100 write 50 at time 0.5. If something else then pushes the
    // node to 60, the extra 10 goes into the start, and time 0.6 writes 10 + 60 = 70.
    _startPosition += current - _previousPosition;
    const Vec3 position = _startPosition + _positionDelta * time;
    _target->setPosition3D(position);
    // Must record exactly what was written. With a stale value the next update would take this
    // action's own step for outside movement and add it a second time.
    _previousPosition = position;
}

MoveTo* MoveTo::create(float durationSeconds, const Vec2& position) {
    return finishCreate(new (std::nothrow) MoveTo(), [&](MoveTo* a) {
        // The destination has z 0, so a node at another depth is brought to z 0 over the move,
        // unlike with MoveBy.
        return a->initWithDuration(durationSeconds, Vec3(position.x, position.y, 0.0f));
    });
}

bool MoveTo::initWithDuration(float durationSeconds, const Vec3& position) {
    ActionInterval::initWithDuration(durationSeconds);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return finishCreate(new (std::nothrow) MoveTo(),
                        [&](MoveTo* a) { return a->initWithDuration(_duration, _endPosition); });
}

MoveTo* MoveTo::reverse() const {
    return nullptr;
}

// Turns the absolute destination into the delta that MoveBy::update works with, afresh at each
// start. Because the delta is then fixed, outside movement during the action shifts the end point
// by the same amount.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    if (target) {
        _positionDelta = _endPosition - target->getPosition3D();
    }
}

// --- JumpBy / JumpTo -------------------------------------------------------------------------------

JumpBy* JumpBy::create(float durationSeconds, const Vec2& delta, float height, int jumps) {
    return finishCreate(new (std::nothrow) JumpBy(), [&](JumpBy* a) {
        return a->initWithDuration(durationSeconds, delta, height, jumps);
    });
}

bool JumpBy::initWithDuration(float durationSeconds, const Vec2& delta, float height, int jumps) {
    ActionInterval::initWithDuration(durationSeconds);
    // A negative count leaves delta, height and count as they were, and init still reports
    // success. Zero is accepted and gives a straight move without arcs.
    if (jumps >= 0) {
        _delta = delta;
        _height = height;
        _jumps = jumps;
    }
    return true;
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const {
    // Only the travel is negated; the height keeps its sign, so the way back still arcs in the
    // same direction.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startPosition = target->getPosition();
        _previousPosition = _startPosition;
    }
}

void JumpBy::update(float time) {
    if (!_target) {
        return;
    }
    // The fraction within the current jump. With 2 jumps, time 0.25 gives 0.5, the top of the
    // first arc, and time 0.5 gives 0, the landing between the two.
    const float frac = std::fmod(time * static_cast<float>(_jumps), 1.0f);
    // 4f(1 - f) is 0 at both ends of a jump and 1 in its middle, so height is the peak above the
    // straight path. At time 1 the fraction is 0 and the node lands exactly on the delta.
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * time;
    const float x = _delta.x * time;

    const Vec2 current = _target->getPosition();
    // The same bookkeeping as in MoveBy::update: outside movement goes into the start, so it adds
    // to the jump instead of being overwritten.
    _startPosition += current - _previousPosition;
    const Vec2 position = _startPosition + Vec2(x, y);
    _target->setPositionVec(position);
    _previousPosition = position;
}

JumpTo* JumpTo::create(float durationSeconds, const Vec2& position, float height, int jumps) {
    return finishCreate(new (std::nothrow) JumpTo(), [&](JumpTo* a) {
        return a->initWithDuration(durationSeconds, position, height, jumps);
    });
}

bool JumpTo::initWithDuration(float durationSeconds, const Vec2& position, float height, int jumps) {
    ActionInterval::initWithDuration(durationSeconds);
    // A negative jump count makes an action that does not move, as for JumpBy; it must not drag the
    // node to the origin.
    _moves = jumps >= 0;
    if (_moves) {
        _endPosition = position;
        _height = height;
        _jumps = jumps;
    }
    return true;
}

JumpTo* JumpTo::clone() const {
    return finishCreate(new (std::nothrow) JumpTo(), [&](JumpTo* a) {
        // Passing -1 keeps a non-moving action non-moving. Passing _jumps would make the copy
        // count as moving and head for _endPosition, which init never set.
        return a->initWithDuration(_duration, _endPosition, _height, _moves ? _jumps : -1);
    });
}

JumpTo* JumpTo::reverse() const {
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    if (target && _moves) {
        // Relies on JumpBy::startWithTarget having just stored the node's position in
        // _startPosition.
        _delta = _endPosition - _startPosition;
    }
}

// --- BezierBy / BezierTo ---------------------------------------------------------------------------

bool BezierBy::initWithDuration(float durationSeconds, const BezierConfig& curve) {
    ActionInterval::initWithDuration(durationSeconds);
    _config = curve;
    return true;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startPosition = target->getPosition();
        _previousPosition = _startPosition;
    }
}

void BezierBy::update(float time) {
    if (!_target) {
        return;
    }
    // The curve starts at 0 because it is evaluated as an offset; the start position is added
    // afterwards, which lets the start absorb outside movement.
    const float x = TweenFunction::bezierAt(0.0f, _config.controlPoint1.x, _config.controlPoint2.x,
                                            _config.endPosition.x, time);
    const float y = TweenFunction::bezierAt(0.0f, _config.controlPoint1.y, _config.controlPoint2.y,
                                            _config.endPosition.y, time);

    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 position = _startPosition + Vec2(x, y);
    _target->setPositionVec(position);
    _previousPosition = position;
}

BezierTo* BezierTo::create(float durationSeconds, const BezierConfig& curve) {
    return finishCreate(new (std::nothrow) BezierTo(), [&](BezierTo* a) {
        // Keeps the absolute points apart from _config, which startWithTarget overwrites with
        // offsets.
        a->_toConfig = curve;
        return a->initWithDuration(durationSeconds, curve);
    });
}

BezierTo* BezierTo::clone() const {
    // Copies the absolute points; after a start, _config holds offsets that fit only that start
    // position.
    return create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const {
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    if (target) {
        // Makes the points relative for BezierBy::update: starting at (10, 0), an end of (110, 50)
        // becomes (100, 50). Reading from _toConfig keeps a second start from subtracting twice.
        _config.controlPoint1 = _toConfig.controlPoint1 - _startPosition;
        _config.controlPoint2 = _toConfig.controlPoint2 - _startPosition;
        _config.endPosition = _toConfig.endPosition - _startPosition;
    }
}

// --- ScaleTo ---------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float durationSeconds, float scale) {
    return finishCreate(new (std::nothrow) ScaleTo(), [&](ScaleTo* a) {
        return a->initWithDuration(durationSeconds, scale, scale, scale);
    });
}

ScaleTo* ScaleTo::createXY(float durationSeconds, float scaleX, float scaleY) {
    return finishCreate(new (std::nothrow) ScaleTo(), [&](ScaleTo* a) {
        // The z scale is driven to 1 here, not left alone, while create drives all three axes to
        // the same value.
        return a->initWithDuration(durationSeconds, scaleX, scaleY, 1.0f);
    });
}

bool ScaleTo::initWithDuration(float durationSeconds, float scaleX, float scaleY, float scaleZ) {
    ActionInterval::initWithDuration(durationSeconds);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return finishCreate(new (std::nothrow) ScaleTo(), [&](ScaleTo* a) {
        return a->initWithDuration(_duration, _endScaleX, _endScaleY, _endScaleZ);
    });
}

ScaleTo* ScaleTo::reverse() const {
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // The change is additive, not a ratio: from 1 to 3 the node has scale 2 at time 0.5. A start
    // scale of 0 therefore needs no special case.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time) {
    if (!_target) {
        return;
    }
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

// --- FadeTo / FadeIn / FadeOut ---------------------------------------------------------------------

FadeTo* FadeTo::create(float durationSeconds, uint8_t opacity) {
    return finishCreate(new (std::nothrow) FadeTo(),
                        [&](FadeTo* a) { return a->initWithDuration(durationSeconds, opacity); });
}

bool FadeTo::initWithDuration(float durationSeconds, uint8_t opacity) {
    ActionInterval::initWithDuration(durationSeconds);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const {
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        // Besides being the start of the fade, this value is what a paired reverse fade later
        // reads through getFromOpacity.
        _fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float time) {
    if (_target) {
        // From 0 to 255 at time 0.5 this is 127.5, written as 127.
        _target->setOpacity(byteBetween(_fromOpacity, _toOpacity, time));
    }
}

FadeIn* FadeIn::create(float durationSeconds) {
    return finishCreate(new (std::nothrow) FadeIn(),
                        [&](FadeIn* a) { return a->initWithDuration(durationSeconds, 255); });
}

FadeIn* FadeIn::clone() const {
    // The link to a paired fade is not copied, so a clone of a reversed fade ends at the plain
    // 255.
    return create(_duration);
}

// The new fade out remembers this action, so it can end at the opacity this one started from
// instead of at 0. The const_cast is needed because the link is stored through a non-const
// pointer.
FadeTo* FadeIn::reverse() const {
    FadeOut* action = FadeOut::create(_duration);
    if (action) {
        action->setReverseAction(const_cast<FadeIn*>(this));
    }
    return action;
}

void FadeIn::startWithTarget(Node* target) {
    // Looked up at start, not when reverse was called, because the paired fade records its opacity
    // only when it starts. If a fade out began at 100, its reverse fades back to 100, not 255.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 255;
    FadeTo::startWithTarget(target);
}

FadeOut* FadeOut::create(float durationSeconds) {
    return finishCreate(new (std::nothrow) FadeOut(),
                        [&](FadeOut* a) { return a->initWithDuration(durationSeconds, 0); });
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

// Mirrors FadeIn::reverse: the returned fade in is linked to this action and takes its end opacity
// from it.
FadeTo* FadeOut::reverse() const {
    FadeIn* action = FadeIn::create(_duration);
    if (action) {
        action->setReverseAction(const_cast<FadeOut*>(this));
    }
    return action;
}

void FadeOut::startWithTarget(Node* target) {
    // Replaces the 0 given at creation when a pair exists: after a fade in that began at 40, the
    // reverse stops at 40.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : 0;
    FadeTo::startWithTarget(target);
}

// --- TintTo ----------------------------------------------------------------------------------------

TintTo* TintTo::create(float durationSeconds, uint8_t red, uint8_t green, uint8_t blue) {
    return finishCreate(new (std::nothrow) TintTo(),
                        [&](TintTo* a) { return a->initWithDuration(durationSeconds, red, green, blue); });
}

bool TintTo::initWithDuration(float durationSeconds, uint8_t red, uint8_t green, uint8_t blue) {
    ActionInterval::initWithDuration(durationSeconds);
    _to = ColorRGB(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const {
    return create(_duration, _to.r, _to.g, _to.b);
}

// Like the other actions with an absolute goal, it cannot name the colour to return to and gives
// null.
TintTo* TintTo::reverse() const {
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        // Taken at each start, so a repeated tint begins from the colour the node has by then.
        _from = target->getColor();
    }
}

void TintTo::update(float time) {
    if (_target) {
        // Each channel moves by itself: (255, 0, 0) to (0, 0, 255) passes (127, 0, 127) at time
        // 0.5.
        _target->setColor(ColorRGB(byteBetween(_from.r, _to.r, time), byteBetween(_from.g, _to.g, time),
                                   byteBetween(_from.b, _to.b, time)));
    }
}

} // namespace tessel
