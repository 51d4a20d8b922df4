#include "app/StoreWiring.h"

#include "level/StoryHooks.h"
#include "mainmenu/MainLayer.h"

namespace {

MainLayer* menu() {
    return MainLayer::getInstance();
}

} // namespace

void wireStore() {
    // A lost fight's revive offer is a purchase over the menu; the party hears its answer.
    StoryHookSet::hooks().openPurchase = [](const std::string& pack) {
        return menu() && menu()->showPurchase(pack, false);
    };
}
