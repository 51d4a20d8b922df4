/*
 * Gives the activity dialogs their common entrance, button hookup and number text, and holds no
 * state between calls.
 */
#include "activities/ActivityDialogs.h"

#include <utility>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "data/ResMgr.h"
#include "ui/Widget.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace activity_dialogs {

void slideUp(Node* node, float restY) {
    const float top = ScreenAnchors::top().y;
    // With a top of 1136 the node starts at y = -1036. Its x is kept, so set x before the call.
    node->setPositionY(100.0f - top);
    node->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(node->getPositionX(), restY))));
}

bool onRelease(Node* root, const std::string& path, std::function<void()> action) {
    // A null root takes the same path as a missing button: one log line and false, with the action
    // dropped.
    auto* button = root ? findLayoutChild<ui::Widget>(root, path) : nullptr;
    if (!button) {
        log("activities: the layout has no button '%s'", path.c_str());
        return false;
    }
    onButtonReleased(button, std::move(action));
    return true;
}

std::string fillOneNumber(const std::string& format, int value) {
    return formatTextWithInts(format, {value});
}

} // namespace activity_dialogs
