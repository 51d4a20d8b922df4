// The key frames of the older editor's widget animations: one kind per animated property (move, scale,
// rotation, tint, fade), each building the action that brings a widget from the previous frame's state to
// its own, wrapped in the ease its tween type names.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Vec2.h"

namespace tessel {
class ActionInterval;
}

namespace mosaic {

/// Kind codes of the frames, which are also the indexes of an action node's frame lists.
enum ActionFrameType {
    kKeyframeMove = 0,
    kKeyframeScale = 1,
    kKeyframeRotate = 2,
    kKeyframeTint = 3,
    kKeyframeFade = 4,
    kKeyframeMax = 5,
};

class ActionFrame : public tessel::Ref {
public:
    ActionFrame();
    ~ActionFrame() override;

    /// The action of this frame lasting durationSeconds, eased; the base logs and returns null.
    virtual tessel::ActionInterval* getAction(float durationSeconds);
    /// The same, given the frame before it (null for none); only rotations use it.
    virtual tessel::ActionInterval* getActionFrom(float durationSeconds, ActionFrame* previous);
    virtual void setEasingParameters(const std::vector<float>& parameters);
    /// The action wrapped in the ease of the tween type: -1 a Bezier of the first four parameters (the
    /// bare action with fewer), 0 and unknown codes the bare action. Null stays null.
    virtual tessel::ActionInterval* wrapWithEasing(tessel::ActionInterval* action);

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setEasingType(int easingType) { _easingType = easingType; }
    int getEasingType() const { return _easingType; }
    int getFrameType() const { return _frameType; }
    const std::vector<float>& getEasingParameters() const { return _easingParameters; }

protected:
    int _frameType = 0;
    int _frameIndex = 0;
    int _easingType = 0;
    std::vector<float> _easingParameters;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame();
    void setPosition(const tessel::Vec2& position) { _position = position; }
    const tessel::Vec2& getPosition() const { return _position; }
    /// A move to the position.
    tessel::ActionInterval* getAction(float durationSeconds) override;

private:
    tessel::Vec2 _position;
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame();
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    /// A scale to (x, y).
    tessel::ActionInterval* getAction(float durationSeconds) override;

private:
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame();
    void setRotation(float rotationDegrees) { _rotation = rotationDegrees; }
    float getRotation() const { return _rotation; }
    /// A rotation to the angle.
    tessel::ActionInterval* getAction(float durationSeconds) override;
    /// After a rotation frame: a rotation by the difference of the two angles.
    tessel::ActionInterval* getActionFrom(float durationSeconds, ActionFrame* previous) override;

private:
    float _rotation = 0.0f;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame();
    void setColor(const tessel::ColorRGB& color) { _color = color; }
    const tessel::ColorRGB& getColor() const { return _color; }
    /// A tint to the colour.
    tessel::ActionInterval* getAction(float durationSeconds) override;

private:
    tessel::ColorRGB _color{255, 255, 255};
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame();
    void setOpacity(int opacity) { _opacity = float(opacity); }
    int getOpacity() const { return int(_opacity); }
    /// A fade to the opacity (truncated to a whole value).
    tessel::ActionInterval* getAction(float durationSeconds) override;

private:
    float _opacity = 255.0f;
};

} // namespace mosaic
