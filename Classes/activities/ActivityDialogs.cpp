#include "activities/ActivityDialogs.h"

#include <utility>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "data/ResMgr.h"
#include "ui/Widget.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace activity_dialogs {

void swallowTouches(Node* node) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

void slideUp(Node* node, float restY) {
    const float top = ScreenAnchors::top().y;
    node->setPositionY(100.0f - top);
    node->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(node->getPositionX(), restY))));
}

bool onRelease(Node* root, const std::string& path, std::function<void()> action) {
    auto* button = root ? findLayoutChild<ui::Widget>(root, path) : nullptr;
    if (!button) {
        log("activities: the layout has no button '%s'", path.c_str());
        return false;
    }
    button->addTouchEventListener([action = std::move(action)](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            action();
        }
    });
    return true;
}

std::string fillOneNumber(const std::string& format, int value) {
    return formatTextWithInts(format, {value});
}

} // namespace activity_dialogs
