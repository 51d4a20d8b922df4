/*
 * Turns editor key frames into engine actions. Each frame kind builds its own interval action from
 * its stored target value and passes it through wrapWithEasing, which picks the curve by number
 * from a table or builds a Bezier curve from the stored parameters. getActionFrom is the entry
 * that also knows the preceding frame; by default it ignores it, and only rotation makes use of
 * it.
 */
#include "editor-support/mosaic/ActionFrame.h"

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "base/Log.h"

namespace mosaic {

using tessel::ActionInterval;

namespace {

using EaseMaker = ActionInterval* (*)(ActionInterval*);

// Gives the ease classes one common signature, so that their create functions fit into a table of
// plain function pointers.
template <class Ease> ActionInterval* makeEase(ActionInterval* action) {
    return Ease::create(action);
}

// The editor's tween types 1 to 30. Type 11 is the quadratic ease-out, as the editor's files have it:
// there is no quartic ease-out among them.
const EaseMaker kEases[] = {
    &makeEase<tessel::EaseSineIn>,
    &makeEase<tessel::EaseSineOut>,
    &makeEase<tessel::EaseSineInOut>,
    &makeEase<tessel::EaseQuadraticActionIn>,
    &makeEase<tessel::EaseQuadraticActionOut>,
    &makeEase<tessel::EaseQuadraticActionInOut>,
    &makeEase<tessel::EaseCubicActionIn>,
    &makeEase<tessel::EaseCubicActionOut>,
    &makeEase<tessel::EaseCubicActionInOut>,
    &makeEase<tessel::EaseQuarticActionIn>,
    &makeEase<tessel::EaseQuadraticActionOut>,
    &makeEase<tessel::EaseQuarticActionInOut>,
    &makeEase<tessel::EaseQuinticActionIn>,
    &makeEase<tessel::EaseQuinticActionOut>,
    &makeEase<tessel::EaseQuinticActionInOut>,
    &makeEase<tessel::EaseExponentialIn>,
    &makeEase<tessel::EaseExponentialOut>,
    &makeEase<tessel::EaseExponentialInOut>,
    &makeEase<tessel::EaseCircleActionIn>,
    &makeEase<tessel::EaseCircleActionOut>,
    &makeEase<tessel::EaseCircleActionInOut>,
    &makeEase<tessel::EaseElasticIn>,
    &makeEase<tessel::EaseElasticOut>,
    &makeEase<tessel::EaseElasticInOut>,
    &makeEase<tessel::EaseBackIn>,
    &makeEase<tessel::EaseBackOut>,
    &makeEase<tessel::EaseBackInOut>,
    &makeEase<tessel::EaseBounceIn>,
    &makeEase<tessel::EaseBounceOut>,
    &makeEase<tessel::EaseBounceInOut>,
};
// Checks the count only: a row's position is its tween type, so swapping two rows changes curves
// without an error here.
static_assert(std::size(kEases) == 30, "tween types 1 to 30");

// Lies outside the table's range and is tested before it.
constexpr int kCustomEasing = -1;

} // namespace

ActionFrame::ActionFrame() = default;

ActionFrame::~ActionFrame() = default;

// The base frame has no target value, so it only logs and yields null; the frame kinds below
// override this.
ActionInterval* ActionFrame::getAction(float) {
    tessel::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

ActionInterval* ActionFrame::getActionFrom(float durationSeconds, ActionFrame*) {
    return getAction(durationSeconds);
}

void ActionFrame::setEasingParameters(const std::vector<float>& parameters) {
    _easingParameters = parameters;
}

ActionInterval* ActionFrame::wrapWithEasing(ActionInterval* action) {
    // Passes a missing action on as null, so the ease classes are not handed one.
    if (action == nullptr) {
        return nullptr;
    }
    if (_easingType == kCustomEasing) {
        // Fewer than four control values describe no curve: the frame moves linearly.
        if (_easingParameters.size() < 4) {
            return action;
        }
        tessel::EaseBezierAction* ease = tessel::EaseBezierAction::create(action);
        // The first four values are used; further ones are ignored.
        ease->setBezierParams(_easingParameters[0], _easingParameters[1], _easingParameters[2],
                              _easingParameters[3]);
        return ease;
    }
    // Type 1 reads row 0, the sine ease-in, and type 30 reads row 29, the bounce in-out. Numbers
    // outside the range, such as 0 or 31, leave the action linear.
    if (_easingType >= 1 && _easingType <= int(std::size(kEases))) {
        return kEases[_easingType - 1](action);
    }
    return action;
}

ActionMoveFrame::ActionMoveFrame() {
    _frameType = kKeyframeMove;
}

ActionInterval* ActionMoveFrame::getAction(float durationSeconds) {
    return wrapWithEasing(tessel::MoveTo::create(durationSeconds, _position));
}

ActionScaleFrame::ActionScaleFrame() {
    _frameType = kKeyframeScale;
}

ActionInterval* ActionScaleFrame::getAction(float durationSeconds) {
    return wrapWithEasing(tessel::ScaleTo::createXY(durationSeconds, _scaleX, _scaleY));
}

ActionRotationFrame::ActionRotationFrame() {
    _frameType = kKeyframeRotate;
}

ActionInterval* ActionRotationFrame::getAction(float durationSeconds) {
    return wrapWithEasing(tessel::RotateTo::create(durationSeconds, _rotation));
}

ActionInterval* ActionRotationFrame::getActionFrom(float durationSeconds, ActionFrame* previous) {
    auto* before = dynamic_cast<ActionRotationFrame*>(previous);
    // Taken when there is no previous frame or it is of another kind: with no starting angle
    // known, the turn is given by its target alone.
    if (before == nullptr) {
        return getAction(durationSeconds);
    }
    // The signed difference keeps direction and full turns: 30 to 390 turns by 360, and 350 to 10
    // turns back by 340. Being relative, it ends on _rotation only if the node starts at the
    // previous frame's angle.
    return wrapWithEasing(tessel::RotateBy::create(durationSeconds, _rotation - before->_rotation));
}

ActionTintFrame::ActionTintFrame() {
    _frameType = kKeyframeTint;
}

ActionInterval* ActionTintFrame::getAction(float durationSeconds) {
    return wrapWithEasing(tessel::TintTo::create(durationSeconds, _color.r, _color.g, _color.b));
}

ActionFadeFrame::ActionFadeFrame() {
    _frameType = kKeyframeFade;
}

ActionInterval* ActionFadeFrame::getAction(float durationSeconds) {
    // The byte cast keeps the value modulo 256, so _opacity has to lie within 0 to 255; 256 would
    // fade to 0.
    return wrapWithEasing(tessel::FadeTo::create(durationSeconds, static_cast<uint8_t>(int(_opacity))));
}

} // namespace mosaic
