#include "app/StoreWiring.h"

#include <string>

#include "level/StoryHooks.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "store/BoxLayer.h"
#include "store/GiftLayer.h"
#include "store/StoreLayer2.h"

namespace {

MainLayer* menu() {
    return MainLayer::getInstance();
}

} // namespace

void wireStore() {
    MainMenuHooks& hooks = MainMenuHooks::get();
    hooks.createScreen = [other = hooks.createScreen](const std::string& screen) -> tessel::Node* {
        if (screen == "BoxLayer") {
            return BoxLayer::create();
        }
        if (screen == "GiftLayer") {
            return GiftLayer::create();
        }
        return other ? other(screen) : nullptr;
    };
    hooks.createStore = [](int page) -> tessel::Node* {
        StoreLayer2* store = StoreLayer2::create();
        if (store && page != 0) {
            store->selectPage(page);
        }
        return store;
    };

    // A lost fight's revive offer is a purchase over the menu; the party hears its answer.
    StoryHookSet::hooks().openPurchase = [](const std::string& pack) {
        return menu() && menu()->showPurchase(pack, false);
    };
}
