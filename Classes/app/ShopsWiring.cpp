/*
 * Gives the main menu its way to build the bag page, switch that page's touches, and open the
 * furnace by screen name.
 */
#include "app/ShopsWiring.h"

#include <string>

#include "mainmenu/MainMenuHooks.h"
#include "pages/BGLLayer.h"
#include "pages/BagLayer.h"

void wireBagAndShops() {
    MainMenuHooks& menu = MainMenuHooks::get();
    menu.createBagPage = []() -> tessel::Node* { return BagLayer::create(); };
    menu.setBagTouchListening = [](tessel::Node* page, bool listening) {
        if (auto* bag = dynamic_cast<BagLayer*>(page)) {
            bag->enableTouches(listening);
        }
    };
    // The furnace among the side menus' screens; any other by whatever was wired before.
    menu.createScreen = [other = menu.createScreen](const std::string& screen) -> tessel::Node* {
        // The capture copies the earlier hook before this assignment replaces it, so wirings made
        // one after another chain instead of erasing each other.
        if (screen == "BGLLayer") {
            return BGLLayer::create();
        }
        return other ? other(screen) : nullptr;
    };
}
