/*
 * Builds the dimmed frame from which a shop's pages open. create() returns an autoreleased layer
 * once initLayer() has loaded the menu and wired its buttons. After that the button callbacks
 * drive everything: three add an ItemsShop to this layer, the fourth fades the frame out and
 * removes it.
 */
#include "shop/ShopLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "shop/ItemsShop.h"
#include "ui/Button.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

ShopLayer* ShopLayer::create(int shopIndex) {
    auto* frame = new (std::nothrow) ShopLayer();
    if (frame && frame->initLayer(shopIndex)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

bool ShopLayer::initLayer(int shopIndex) {
    if (!initWithColorSize(ColorRGBA(0, 0, 0, 100), 640.0f, ScreenAnchors::top().y)) {
        return false;
    }
    runAction(FadeTo::create(kFadeSeconds, 200));
    swallowTouches(this);

    Node* menu = createLayoutNode("lyt/shopnode.lyt");
    if (!menu) {
        // Without the menu nothing could close the frame: it takes itself away at once.
        runAction(RemoveSelf::create(true));
        // Still a success: false would make create() delete the frame and return null.
        return true;
    }
    menu->setPositionVec(ScreenAnchors::center());
    addChild(menu);
    struct Page {
        const char* button;
        int pageType;
        int zOrder;
    };
    // The skills page lies above the others (z-order 1000); the weapons and items pages take the default.
    const Page pages[] = {{"Button_4", 1, 1000}, {"Button_1", 2, 0}, {"Button_3", 0, 0}};
    for (const Page& page : pages) {
        if (auto* button = findLayoutChild<ui::Button>(menu, page.button)) {
            // The page is captured by value because the table is gone by the time a button is
            // pressed.
            button->addTouchEventListener([this, page, shopIndex](Ref*, ui::Widget::TouchEventType type) {
                if (type != ui::Widget::TouchEventType::ENDED) {
                    return;
                }
                // An unknown type or shop gives null, and the menu simply stays.
                if (ItemsShop* shop = ItemsShop::create(page.pageType, shopIndex)) {
                    addChildWithZ(shop, page.zOrder);
                }
            });
        }
    }
    if (auto* close = findLayoutChild<ui::Button>(menu, "Button_2")) {
        close->addTouchEventListener([this, menu](Ref*, ui::Widget::TouchEventType type) {
            if (type != ui::Widget::TouchEventType::ENDED) {
                return;
            }
            // The menu goes before the fade, so no button can open a page or close twice during
            // that half second.
            menu->removeFromParent();
            runAction(Sequence::create(FadeOut::create(kFadeSeconds), RemoveSelf::create(true)));
        });
    }
    return true;
}
