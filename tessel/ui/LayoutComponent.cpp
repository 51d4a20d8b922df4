/*
 * Keeps a node placed and sized relative to its parent as the parent changes size. Setters store a
 * rule for each axis (an edge, margins or fractions of the parent); those that change the geometry
 * do so at once when the owner has a parent, then take the margins again from where it stands.
 * refreshLayout goes the other way: it reads the stored margins and fractions, writes the owner's
 * position and size, and passes on to its children. Margins must therefore be taken while the
 * parent has its old size, and refreshLayout called once it has the new one.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "2d/Node.h"
#include "ui/Helper.h"

namespace tessel::ui {

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component != nullptr && component->init()) {
        component->autorelease();
        return component;
    }
    // Serves both failures: deleting null does nothing, and a component whose init failed has not
    // been autoreleased yet.
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    // Binding twice gives the same component. The cast also turns away a component of another type
    // under this name, and then a new one is made.
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName))) {
        return existing;
    }
    LayoutComponent* component = create();
    if (component != nullptr) {
        node->addComponent(component);
    }
    return component;
}

bool LayoutComponent::init() {
    if (!Component::init()) {
        return false;
    }
    // bindLayoutComponent looks the component up by this name, so without it a second bind would
    // not find the first.
    setName(kComponentName);
    return true;
}

// --- Edges -----------------------------------------------------------------------------------------------

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge) {
    _horizontalEdge = edge;
    if (edge != HorizontalEdge::NONE) {
        _usingPositionPercentX = false;
    }
    // Without an owner and parent only the edge and the flag change; the fraction and margins keep
    // their old values until a later call finds a parent.
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float width = parent->getContentSize().width;
    // Guards the division. At x 50 in a parent 200 wide the fraction becomes 0.25.
    if (width != 0.0f) {
        _positionPercentX = _owner->getPosition().x / width;
    } else {
        _positionPercentX = 0.0f;
        // Can still be set only when the edge is NONE, since another edge has just cleared it. The
        // fraction 0 is then in force, so the owner moves to match it.
        if (_usingPositionPercentX) {
            _owner->setPositionXY(0.0f, _owner->getPosition().y);
        }
    }
    refreshHorizontalMargin();
}

// Takes the same steps as setHorizontalEdge, with y, the height and the bottom and top margins.
void LayoutComponent::setVerticalEdge(VerticalEdge edge) {
    _verticalEdge = edge;
    if (edge != VerticalEdge::NONE) {
        _usingPositionPercentY = false;
    }
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float height = parent->getContentSize().height;
    if (height != 0.0f) {
        _positionPercentY = _owner->getPosition().y / height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY) {
            _owner->setPositionXY(_owner->getPosition().x, 0.0f);
        }
    }
    refreshVerticalMargin();
}

// --- Position percent
// ------------------------------------------------------------------------------------------

void LayoutComponent::setPositionPercentXEnabled(bool enabled) {
    _usingPositionPercentX = enabled;
    if (enabled) {
        _horizontalEdge = HorizontalEdge::NONE;
    }
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled) {
    _usingPositionPercentY = enabled;
    if (enabled) {
        _verticalEdge = VerticalEdge::NONE;
    }
}

// Moves the owner even while the flag of this axis is off; the flag matters later, when
// refreshLayout chooses its rule.
void LayoutComponent::setPositionPercentX(float percent) {
    _positionPercentX = percent;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    _owner->setPositionXY(parent->getContentSize().width * percent, _owner->getPosition().y);
    refreshHorizontalMargin();
}

void LayoutComponent::setPositionPercentY(float percent) {
    _positionPercentY = percent;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    _owner->setPositionXY(_owner->getPosition().x, parent->getContentSize().height * percent);
    refreshVerticalMargin();
}

// --- Size percent and stretch ------------------------------------------------------------------------------

void LayoutComponent::setPercentWidthEnabled(bool enabled) {
    _usingPercentWidth = enabled;
    if (enabled) {
        _usingStretchWidth = false;
    }
}

void LayoutComponent::setPercentHeightEnabled(bool enabled) {
    _usingPercentHeight = enabled;
    if (enabled) {
        _usingStretchHeight = false;
    }
}

void LayoutComponent::setStretchWidthEnabled(bool enabled) {
    _usingStretchWidth = enabled;
    if (enabled) {
        _usingPercentWidth = false;
    }
}

void LayoutComponent::setStretchHeightEnabled(bool enabled) {
    _usingStretchHeight = enabled;
    if (enabled) {
        _usingPercentHeight = false;
    }
}

// Percent and stretch can both be on after this call. refreshLayout then lets stretch decide: the
// position comes from the left or bottom margin with edge NONE, and the size from both margins
// with edge BOTH.
void LayoutComponent::setUsingPercentContentSize(bool enabled) {
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

// Applies at once whether or not the percent flag is on. The position stays, so the sides move
// around the anchor and the margins must be taken again.
void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * percent;
    _owner->setContentSize(size);
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * percent;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// --- Margins and refresh
// -------------------------------------------------------------------------------------

void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float x = _owner->getPosition().x;
    const float ax = _owner->getAnchorPoint().x;
    const float w = _owner->getContentSize().width;
    // Margins run from the owner's sides, not its position. With x 50, anchor 0.5 and width 40 in
    // a parent 200 wide, the left margin is 50 - 20 = 30 and the right one 200 - (50 + 20) = 130.
    _leftMargin = x - ax * w;
    _rightMargin = parent->getContentSize().width - (x + (1.0f - ax) * w);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const float y = _owner->getPosition().y;
    const float ay = _owner->getAnchorPoint().y;
    const float h = _owner->getContentSize().height;
    _bottomMargin = y - ay * h;
    _topMargin = parent->getContentSize().height - (y + (1.0f - ay) * h);
}

void LayoutComponent::refreshLayout() {
    Node* parent = _owner != nullptr ? _owner->getParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    // In each case the width is settled before x, because the anchor offset depends on the new
    // width. Margins and fractions are only read here, so they do not drift over repeated calls.
    const float W = parentSize.width;
    switch (_horizontalEdge) {
    case HorizontalEdge::NONE:
        if (_usingStretchWidth || _usingPercentWidth) {
            size.width = W * _percentWidth;
        }
        if (_usingStretchWidth) {
            position.x = _leftMargin + anchor.x * size.width;
        } else if (_usingPositionPercentX) {
            position.x = W * _positionPercentX;
        }
        break;
    case HorizontalEdge::LEFT:
        if (_usingPercentWidth || _usingStretchWidth) {
            size.width = W * _percentWidth;
        }
        position.x = _leftMargin + anchor.x * size.width;
        break;
    case HorizontalEdge::RIGHT:
        if (_usingPercentWidth || _usingStretchWidth) {
            size.width = W * _percentWidth;
        }
        position.x = W - (_rightMargin + (1.0f - anchor.x) * size.width);
        break;
    case HorizontalEdge::BOTH:
        if (_usingStretchWidth) {
            // With margins 30 and 130 a parent 300 wide gives width 140, and x 100 at anchor 0.5.
            // A parent 100 wide would give -60, which is held at 0.
            size.width = std::max(0.0f, W - _leftMargin - _rightMargin);
            position.x = _leftMargin + anchor.x * size.width;
        } else {
            if (_usingPercentWidth) {
                size.width = W * _percentWidth;
            }
            // The fraction is used here without its flag, which choosing this edge turned off;
            // setHorizontalEdge recorded it from the owner's position.
            position.x = W * _positionPercentX;
        }
        break;
    default:
        break; // an edge from a damaged description leaves the axis as it is
    }

    const float H = parentSize.height;
    switch (_verticalEdge) {
    case VerticalEdge::NONE:
        if (_usingStretchHeight || _usingPercentHeight) {
            size.height = H * _percentHeight;
        }
        if (_usingStretchHeight) {
            position.y = _bottomMargin + anchor.y * size.height;
        } else if (_usingPositionPercentY) {
            position.y = H * _positionPercentY;
        }
        break;
    case VerticalEdge::BOTTOM:
        if (_usingPercentHeight || _usingStretchHeight) {
            size.height = H * _percentHeight;
        }
        position.y = _bottomMargin + anchor.y * size.height;
        break;
    case VerticalEdge::TOP:
        if (_usingPercentHeight || _usingStretchHeight) {
            size.height = H * _percentHeight;
        }
        // With height 200, top margin 20, anchor 0.5 and an owner 40 high, y is 200 - (20 + 20) =
        // 160, which puts the top side at 180.
        position.y = H - (_topMargin + (1.0f - anchor.y) * size.height);
        break;
    case VerticalEdge::BOTH:
        if (_usingStretchHeight) {
            size.height = std::max(0.0f, H - _topMargin - _bottomMargin);
            position.y = _bottomMargin + anchor.y * size.height;
        } else {
            if (_usingPercentHeight) {
                size.height = H * _percentHeight;
            }
            position.y = H * _positionPercentY;
        }
        break;
    default:
        break;
    }

    _owner->setPositionXY(position.x, position.y);
    _owner->setContentSize(size);
    // Comes last so that the children are laid out against the owner's new size.
    Helper::doLayout(_owner);
}

} // namespace tessel::ui
