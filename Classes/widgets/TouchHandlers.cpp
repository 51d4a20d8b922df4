/*
 * Wraps listener setup for screens: one function blocks touches below a node, the other runs an
 * action on release.
 */
#include "widgets/TouchHandlers.h"

#include <utility>

#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "ui/Widget.h"

using namespace tessel;

EventListenerTouchOneByOne* swallowTouches(Node* node) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; swallowing works only on claimed touches, so both settings
    // are needed.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

void onButtonReleased(ui::Widget* widget, std::function<void()> action) {
    if (!widget) {
        return;
    }
    widget->addTouchEventListener([action = std::move(action)](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            action();
        }
    });
}
