/*
 * Turns multi-touch events into dragging and scaling of the node. Touches that begin fill two
 * finger slots, and once both are filled beginPinch records a baseline. Each move then drags by
 * finger 0 or rescales from that baseline, and ends with clampToBounds so that the content keeps
 * covering the bounds. Ended and cancelled touches empty their slots.
 */
#include "widgets/TouchesScaleNode.h"

#include <new>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "platform/Touch.h"
#include "widgets/ScreenAnchors.h"

using tessel::Touch;
using tessel::Vec2;

namespace qxui {

TouchesScaleNode* TouchesScaleNode::create() {
    auto* node = new (std::nothrow) TouchesScaleNode();
    if (node == nullptr || !node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

TouchesScaleNode::~TouchesScaleNode() {
    setFinger(0, nullptr);
    setFinger(1, nullptr);
}

bool TouchesScaleNode::init() {
    if (!Node::init()) {
        return false;
    }
    _enabled = true;
    _listener = tessel::EventListenerTouchAllAtOnce::create();
    if (_listener == nullptr) {
        return false;
    }
    using Touches = const std::vector<Touch*>&;
    _listener->onTouchesBegan = [this](Touches touches, tessel::Event* event) {
        onTouchesBegan(touches, event);
    };
    _listener->onTouchesMoved = [this](Touches touches, tessel::Event* event) {
        onTouchesMoved(touches, event);
    };
    _listener->onTouchesEnded = [this](Touches touches, tessel::Event* event) {
        onTouchesEnded(touches, event);
    };
    _listener->onTouchesCancelled = [this](Touches touches, tessel::Event* event) {
        onTouchesEnded(touches, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_listener, this);
    _startDistance = 0.0f;
    _bounds = tessel::Rect(0, 0, ScreenAnchors::right().x, ScreenAnchors::top().y);
    return true;
}

// Overwrites whatever setEnabled chose: showing the node again also switches its touch handling
// back on.
void TouchesScaleNode::setVisible(bool visible) {
    Node::setVisible(visible);
    _enabled = visible;
}

// Each filled slot owns one reference to its touch, so moves can read the finger even when the
// event does not list it. Passing null empties the slot; the destructor does this for both.
void TouchesScaleNode::setFinger(int slot, Touch* touch) {
    if (_fingers[slot] == touch) {
        return;
    }
    if (touch != nullptr) {
        touch->retain();
    }
    if (_fingers[slot] != nullptr) {
        _fingers[slot]->release();
    }
    _fingers[slot] = touch;
}

void TouchesScaleNode::onTouchesBegan(const std::vector<Touch*>& touches, tessel::Event*) {
    if (!_enabled) {
        return;
    }
    _startPosition = getPosition();
    for (Touch* touch : touches) {
        // The id doubles as the index into the two slots, so other ids must be dropped before
        // setFinger.
        if (touch->getId() == 0 || touch->getId() == 1) {
            setFinger(touch->getId(), touch);
        }
    }
    // A touch that begins while both slots are filled takes a new baseline from the current scale
    // and position, so the next move continues from there without a jump.
    if (_fingers[0] != nullptr && _fingers[1] != nullptr) {
        beginPinch();
    }
}

void TouchesScaleNode::beginPinch() {
    const Vec2 a = _fingers[0]->getLocation();
    const Vec2 b = _fingers[1]->getLocation();
    _startDistance = a.distance(b);
    _startScaleX = getScaleX();
    _startScaleY = getScaleY();
    _startPosition = getPosition();
    _pinchOffset = (a + b) * 0.5f - convertToWorldSpaceAR(Vec2::ZERO);
}

void TouchesScaleNode::onTouchesMoved(const std::vector<Touch*>&, tessel::Event*) {
    if (!_enabled || !isVisible()) {
        return;
    }
    if (_fingers[0] == nullptr) {
        clampToBounds();
        return;
    }
    if (_fingers[1] == nullptr) {
        // Drags by the finger's last step: from (100, 50) to (110, 45) the node moves by (10, -5).
        setPositionVec(getPosition() + _fingers[0]->getLocation() - _fingers[0]->getPreviousLocation());
        clampToBounds();
        return;
    }
    pinch();
    clampToBounds();
}

void TouchesScaleNode::pinch() {
    const float distance = _fingers[0]->getLocation().distance(_fingers[1]->getLocation());
    // Keeps a zero start distance out of the division below.
    if (!(_startDistance > 0.0f)) {
        // Two fingers that came down on one point: the pinch starts once they part.
        if (distance > 0.0f) {
            beginPinch();
        }
        return;
    }
    // Scale is computed from the baseline, not from the last move, so rounding does not build up.
    // Fingers 100 apart at the start and 150 now give 1.5, and a start scale of 2 becomes 3.
    const float ratio = distance / _startDistance;
    float scaleX = _startScaleX * ratio;
    float scaleY = _startScaleY * ratio;
    bool clampedX = false;
    if (scaleX > _maxScale || scaleX < _minScale) {
        scaleX = scaleX > _maxScale ? _maxScale : _minScale;
        clampedX = true;
    }
    // When either axis hits a limit the position is left alone: the real scale no longer follows
    // the ratio, and shifting by it would make the node slide while its size stands still.
    if (scaleY > _maxScale || scaleY < _minScale) {
        scaleY = scaleY > _maxScale ? _maxScale : _minScale;
        setScaleXY(scaleX, scaleY);
        return;
    }
    setScaleXY(scaleX, scaleY);
    // With an offset of (40, 0) and ratio 1.5 the node moves 20 to the left: the touched point,
    // now 60 from the anchor, is back where it was.
    if (!clampedX) {
        // The point under the fingers' first midpoint stays where it was.
        setPositionVec(_startPosition - _pinchOffset * (ratio - 1.0f));
    }
}

// Runs even while handling is disabled, so a finger lifted after the node was hidden does not stay
// tracked.
void TouchesScaleNode::onTouchesEnded(const std::vector<Touch*>& touches, tessel::Event*) {
    for (Touch* touch : touches) {
        if ((touch->getId() == 0 || touch->getId() == 1) && _fingers[touch->getId()] == touch) {
            setFinger(touch->getId(), nullptr);
        }
    }
}

void TouchesScaleNode::clampToBounds() {
    const tessel::Size& size = getContentSize();
    // The node's lower-left corner, whatever its anchor: measured from the anchor as if it were always
    // the centre, a map anchored at its corner could leave half its size of gap on the screen.
    const Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    const float left = origin.x;
    const float bottom = origin.y;
    const float right = left + getScaleX() * size.width;
    const float top = bottom + getScaleY() * size.height;
    Vec2 correction;
    // On each axis at most one edge is corrected. With bounds 0 to 960 and a box from -60 to 940,
    // the right edge falls 20 short, so x grows by 20.
    if (top < _bounds.getMaxY()) {
        correction.y = _bounds.getMaxY() - top;
    } else if (bottom > _bounds.getMinY()) {
        correction.y = _bounds.getMinY() - bottom;
    }
    if (right < _bounds.getMaxX()) {
        correction.x = _bounds.getMaxX() - right;
    } else if (left > _bounds.getMinX()) {
        correction.x = _bounds.getMinX() - left;
    }
    if (correction != Vec2::ZERO) {
        setPositionVec(getPosition() + correction);
    }
}

} // namespace qxui
