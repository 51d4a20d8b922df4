// What the activity dialogs share: the slide up from below the screen, the touch-ended callbacks of
// their layouts' buttons, and the layout texts they use as formats.
// Main thread.
#pragma once

#include <functional>
#include <string>

#include "widgets/TouchHandlers.h"

namespace tessel {
class Node;
} // namespace tessel

namespace activity_dialogs {

using ::swallowTouches;
/// Places the node at y = 100 - top and moves it to (x, restY) in 0.3 s, eased (sine out).
void slideUp(tessel::Node* node, float restY = 0.0f);
/// Calls the action on the touch end of the layout's button at the path; a missing one is logged.
/// Returns whether the button was there.
bool onRelease(tessel::Node* root, const std::string& path, std::function<void()> action);

/// The layout's text with its one integer conversion ("%d", "%3d", "%03d") filled with the value. A text
/// with no conversion, more than one, or any other conversion (or "%%") is answered as it stands, so
/// layout text never steers the formatting.
std::string fillOneNumber(const std::string& format, int value);

} // namespace activity_dialogs
