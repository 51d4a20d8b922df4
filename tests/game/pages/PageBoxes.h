// Where a node's box lies on the screen: its content rectangle carried through its transforms to world
// points, for checks that two parts of a page keep clear of each other or one lies within another.
#pragma once

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "math/Rect.h"

namespace page_boxes {

inline tessel::Rect worldBox(const tessel::Node* node) {
    if (!node) {
        return tessel::Rect();
    }
    const tessel::Size size = node->getContentSize();
    const tessel::Vec2 a = node->convertToWorldSpace(tessel::Vec2::ZERO);
    const tessel::Vec2 b = node->convertToWorldSpace(tessel::Vec2(size.width, size.height));
    return tessel::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

/// Whether inner lies within outer, give or take slack points at each edge.
inline bool within(const tessel::Rect& inner, const tessel::Rect& outer, float slack = 1.0f) {
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

/// Whether the two boxes share more than slack points along both axes.
inline bool overlap(const tessel::Rect& a, const tessel::Rect& b, float slack = 1.0f) {
    const float x = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float y = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return x > slack && y > slack;
}

} // namespace page_boxes
