// The points of the visible rectangle to which screens pin their parts. Stateless: every call reads the
// director's view again, so a screen built after a resize pins to the new rectangle.
#pragma once

#include "math/Rect.h"
#include "math/Vec2.h"

class ScreenAnchors {
public:
    /// The visible rectangle in design points (x, y, w, h); all zero before the director has a view.
    static tessel::Rect visibleRect();
    /// The middle of the right edge: (x + w, y + h / 2).
    static tessel::Vec2 right();
    /// The middle of the top edge: (x + w / 2, y + h).
    static tessel::Vec2 top();
    /// (x + w / 2, y + h / 2).
    static tessel::Vec2 center();
    /// The top right corner: (x + w, y + h).
    static tessel::Vec2 rightTop();
};
