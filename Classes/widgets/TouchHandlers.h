// The two touch idioms of the game's screens: a node that takes every touch, so nothing below it reacts
// (modal dialogs and dimmed backgrounds), and a button's action on release.
#pragma once

#include <functional>

namespace tessel {
class EventListenerTouchOneByOne;
class Node;
namespace ui {
class Widget;
}
} // namespace tessel

/// Claims every touch that reaches the node (scene-graph priority); the listener goes with the node.
tessel::EventListenerTouchOneByOne* swallowTouches(tessel::Node* node);

/// Runs the action when a touch on the widget ends on it; a null widget is ignored.
void onButtonReleased(tessel::ui::Widget* widget, std::function<void()> action);
