// Stateless helpers of the widget kit: search by action tag, UTF-8 substrings, the layout pass over the
// "__ui_layout" components, the clamping of cap insets to a texture, and the DPI of drag thresholds.
#pragma once

#include <cstddef>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"

namespace tessel {
class Node;
}

namespace tessel::ui {

class Widget;

class Helper {
public:
    /// Depth first, pre-order through widget children: the first widget with the action tag, or null.
    static Widget* seekWidgetByActionTag(Widget* root, int tag);

    /// `length` characters from character `start` (std::string::npos: to the end). Empty for a zero
    /// length, a start at or past the end, or a byte that cannot begin a UTF-8 character anywhere in the
    /// text. A last character cut short by the end of the text ends the result at the text's end.
    static std::string getSubStringOfUTF8String(const std::string& text, size_t start, size_t length);

    /// Refreshes the "__ui_layout" component of each child of the node, in child order; each refresh lays
    /// out its own node's children, so the whole subtree is done, parents first.
    static void doLayout(Node* node);

    /// The insets, with an axis wider than the texture collapsed to one texel at the texture's middle
    /// (to nothing for a texture of no size).
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    /// The device's dots per inch for drag thresholds in inches; 160 where the device reports none, so
    /// that a distance in inches is never a division by zero.
    static float getScreenDpi();
};

} // namespace tessel::ui
