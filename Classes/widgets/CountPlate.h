// A short number (a reward's count, a countdown) on a small dark plate of its own: it reads over any
// picture it stands on (a turning glow, the map's colours), and the plate is its ground.
#pragma once

#include "math/Size.h"

namespace tessel {
class Node;
}

class CountPlate {
public:
    static constexpr const char* kFrame = "com9_bar_bg.png";
    /// What the plate reaches past its text on the left and on the right, points.
    static constexpr float kMargin = 8.0f;

    /// The plate round `text` (its drawn size, or `room` where larger: a text still empty, or whose
    /// length changes), the text at its middle as its child; the text itself, unplated, when the
    /// plate's picture is missing (logged). Null when `text` is null.
    static tessel::Node* create(tessel::Node* text, const tessel::Size& room = {});
};
