#include "app/StoreWiring.h"

#include <string>

#include "level/StoryHooks.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "store/BoxLayer.h"
#include "store/BoxLayerHooks.h"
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

    BoxLayerHooks& box = BoxLayerHooks::get();
    box.isOnlineTimeReady = [] { return menu() && menu()->isOnlineTimeReady(); };
    box.onlineSecondsOfDay = [] { return menu() ? menu()->getOnlineSeconds() : 0; };
    box.checkPopLayers = [] {
        if (menu()) {
            menu()->checkPopLayers();
        }
    };
    box.restartBoxCountdown = [](int seconds) {
        if (menu()) {
            menu()->restartBoxCountdown(seconds);
        }
    };
    box.unlockCountdown = []() -> TimeCountDownNode* { return menu() ? menu()->getBoxCountdown() : nullptr; };
    box.boxCooldown = []() -> TimeCountDownNode* { return menu() ? menu()->getDayTicker() : nullptr; };
    // The menu tutorial is reached through the menu's own entries, whoever fills them.
    box.isGuideRunning = [] {
        const MainMenuHooks& menuHooks = MainMenuHooks::get();
        return menuHooks.guideOverlay && menuHooks.guideOverlay() != nullptr;
    };
    box.showGuideTip = [](int kind, const tessel::Vec2& point) {
        if (MainMenuHooks::get().showGuideTip) {
            MainMenuHooks::get().showGuideTip(kind, point);
        }
    };
    box.guideStepEnd = [] {
        if (MainMenuHooks::get().guideStepEnd) {
            MainMenuHooks::get().guideStepEnd();
        }
    };

    // A lost fight's revive offer is a purchase over the menu; the party hears its answer.
    StoryHookSet::hooks().openPurchase = [](const std::string& pack) {
        return menu() && menu()->showPurchase(pack, false);
    };
}
