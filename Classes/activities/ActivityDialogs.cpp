#include "activities/ActivityDialogs.h"

#include <utility>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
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
    size_t at = std::string::npos;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (at != std::string::npos || i + 1 >= format.size() || format[i + 1] != 'd') {
            log("activities: the text '%s' is not a format of one number; shown as it stands",
                format.c_str());
            return format;
        }
        at = i;
        ++i;
    }
    if (at == std::string::npos) {
        return format;
    }
    std::string filled;
    for (size_t i = 0; i < format.size(); ++i) {
        if (i == at) {
            filled += std::to_string(value);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            filled += '%';
            ++i;
        } else {
            filled += format[i];
        }
    }
    return filled;
}

} // namespace activity_dialogs
