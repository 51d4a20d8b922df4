/*
 * Routes the menu's tutorial calls to the overlay that exists at the moment of the call. Without
 * an overlay, queries answer null or -1, and commands are logged and dropped.
 */
#include "app/MenuGuideWiring.h"

#include "base/Log.h"
#include "guide/GameGuideLayer.h"
#include "mainmenu/MainMenuHooks.h"

void wireMenuGuide() {
    MainMenuHooks& hooks = MainMenuHooks::get();
    hooks.guideOverlay = []() -> tessel::Node* { return GameGuideLayer::getInstance(); };
    // -1 means no tutorial is on screen, here and for the step, so callers must not use it as an
    // index.
    hooks.guideKind = [] {
        GameGuideLayer* guide = GameGuideLayer::getInstance();
        return guide ? guide->getKind() : -1;
    };
    hooks.guideStep = [] {
        GameGuideLayer* guide = GameGuideLayer::getInstance();
        return guide ? guide->getStep() : -1;
    };
    hooks.guideStepEnd = [] {
        if (GameGuideLayer* guide = GameGuideLayer::getInstance()) {
            guide->guideStepEnd();
        } else {
            tessel::log("menu guide: a step ended with no tutorial on screen; ignored");
        }
    };
    // The position is passed on unchanged, in the world space its name gives.
    hooks.showGuideTip = [](int mode, const tessel::Vec2& world) {
        if (GameGuideLayer* guide = GameGuideLayer::getInstance()) {
            guide->showGuideTip(mode, world);
        } else {
            tessel::log("menu guide: a tip came with no tutorial on screen; ignored");
        }
    };
    hooks.createGuide = [](int kind) -> tessel::Node* { return GameGuideLayer::create(kind); };
}
