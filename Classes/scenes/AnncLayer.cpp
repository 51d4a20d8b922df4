/*
 * Builds a modal text dialog from two platform settings and a layout. isWanted reads the flag that
 * init clears, so it has to be asked before create. init reads the text, marks the announcement as
 * shown and wires the one button. The sprite sheet follows the object's life: the constructor
 * loads it before init builds the layout, and the destructor drops it, also when init fails.
 */
#include "scenes/AnncLayer.h"

#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "ui/Text.h"
#include "ui/Widget.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

AnncLayer::AnncLayer() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

AnncLayer::~AnncLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

bool AnncLayer::isWanted() {
    return getConfigString(kShowKey) == "1";
}

AnncLayer* AnncLayer::create() {
    auto* layer = new (std::nothrow) AnncLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool AnncLayer::init() {
    const float top = ScreenAnchors::top().y;
    if (!LayerColor::initWithColorSize(ColorRGBA{0, 0, 0, 0}, 640.0f, top)) {
        return false;
    }
    // With top at 1136 the layer starts at -1036, 100 units still in view, and slides up to 0 in
    // 0.3 seconds.
    setPositionY(100.0f - top);
    runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0.0f, 0.0f))));
    swallowTouches(this);
    _root = createLayoutNode(kLayout);
    // The setting is cleared whatever follows, so that one announcement is offered once.
    const std::string text = getConfigString(kContentKey);
    setConfigString(kShowKey, "0");
    if (!_root) {
        log("announcement: no layout '%s'", kLayout);
        return false;
    }
    // Centres a layout drawn for a height of 960: at 1136 it moves up by 88.
    _root->setPositionY((top - 960.0f) / 2.0f);
    addChild(_root);
    if (auto* content = findLayoutChild<ui::Text>(_root, "main_bg/sub_bg/scroll/content");
        content && !text.empty()) {
        // Shown as plain text: the setting's text never takes part in any formatting.
        content->setString(text);
    }
    if (auto* know = findLayoutChild<ui::Widget>(_root, "bt_know")) {
        // The game's buttons answer through their touch callback only.
        know->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED) {
                return;
            }
            if (GameMenu* menu = GameMenu::current()) {
                menu->checkPopLayers();
            }
            // The removal stays last because it can drop the final reference to this layer, which
            // the handler works through.
            removeFromParentAndCleanup(true);
        });
    } else {
        log("announcement: the layout has no 'bt_know'");
    }
    return true;
}
