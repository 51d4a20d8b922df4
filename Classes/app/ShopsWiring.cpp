#include "app/ShopsWiring.h"

#include "mainmenu/MainMenuHooks.h"
#include "pages/BagLayer.h"
#include "scenes/MapHooks.h"
#include "shop/ShopLayer.h"

void wireBagAndShops() {
    MainMenuHooks& menu = MainMenuHooks::get();
    menu.createBagPage = []() -> tessel::Node* { return BagLayer::create(); };
    menu.setBagTouchListening = [](tessel::Node* page, bool listening) {
        if (auto* bag = dynamic_cast<BagLayer*>(page)) {
            bag->enableTouches(listening);
        }
    };
    MapHooks::get().createShopLayer = [](int shop) -> tessel::Node* { return ShopLayer::create(shop); };
}
