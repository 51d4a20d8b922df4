// A container for large maps: one finger drags it, two pinch it about their midpoint (scale 0.1 to 10),
// and it never leaves a gap on the screen (it is moved back to cover its bounds, the visible area).
// Only the first two touches (ids 0 and 1) count; hiding it switches touch handling off.
#pragma once

#include <vector>

#include "2d/Node.h"
#include "math/Rect.h"

namespace tessel {
class Event;
class EventListenerTouchAllAtOnce;
class Touch;
} // namespace tessel

namespace qxui {

class TouchesScaleNode : public tessel::Node {
public:
    /// Null when init fails.
    static TouchesScaleNode* create();

    ~TouchesScaleNode() override;

    /// Registers the touch handlers on the node; the bounds become the rectangle from (0, 0) to the
    /// visible area's right and top, read once here.
    bool init() override;
    /// Also switches touch handling on or off.
    void setVisible(bool visible) override;

    virtual void onTouchesBegan(const std::vector<tessel::Touch*>& touches, tessel::Event* event);
    virtual void onTouchesMoved(const std::vector<tessel::Touch*>& touches, tessel::Event* event);
    /// Also the cancel handler: a lifted finger 0 or 1 is forgotten, the other stays tracked.
    virtual void onTouchesEnded(const std::vector<tessel::Touch*>& touches, tessel::Event* event);

    /// Moves the node so that its scaled content box covers the bounds where it can: top before bottom,
    /// right before left. Rotation is not taken into account.
    void clampToBounds();

    const tessel::Rect& getBounds() const { return _bounds; }
    /// The rectangle the content must cover, in the parent's space (the visible area by default).
    void setBounds(const tessel::Rect& bounds) { _bounds = bounds; }
    /// The range a pinch keeps the scale in.
    void setScaleRange(float minScale, float maxScale) {
        _minScale = minScale;
        _maxScale = maxScale;
    }
    bool isEnabled() const { return _enabled; }
    /// Switches touch handling on or off without hiding the node.
    void setEnabled(bool enabled) { _enabled = enabled; }
    float getMinScale() const { return _minScale; }
    float getMaxScale() const { return _maxScale; }

protected:
    TouchesScaleNode() = default;

private:
    // Takes the two fingers' distance, the scale, the position and the midpoint's offset as the start
    // of a pinch.
    void beginPinch();
    void pinch();
    void setFinger(int slot, tessel::Touch* touch);

    float _minScale = 0.1f;
    float _maxScale = 10.0f;
    bool _enabled = false;
    float _startDistance = 0.0f;
    float _startScaleX = 1.0f;
    float _startScaleY = 1.0f;
    tessel::Vec2 _startPosition;
    tessel::Vec2 _pinchOffset;
    tessel::Touch* _fingers[2] = {nullptr, nullptr}; // retained while tracked
    tessel::Rect _bounds;
    tessel::EventListenerTouchAllAtOnce* _listener = nullptr;
};

} // namespace qxui
