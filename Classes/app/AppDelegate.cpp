#include "app/AppDelegate.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "data/AchieveMgr.h"
#include "data/UserData.h"
#include "net/NetSettings.h"
#include "net/TimeMgr.h"
#include "platform/GLView.h"

using namespace tessel;

AppDelegate::AppDelegate() {
    // The save data knows no manager above it: the achievement tracker listens to its gold gains, on
    // every instance the run makes (a new run's as well).
    UserData::setInstanceSetup([](UserData& data) { AchieveMgr::getInstance()->countGoldGainsOf(data); });
}

AppDelegate::~AppDelegate() {
    UserData::setInstanceSetup(nullptr);
    // A fetch of the clock may be under way: its worker is waited for, not left running past the end.
    TimeMgr::destroyInstance();
}

void AppDelegate::initGLContextAttrs() {
    GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        log("app: no GL view: the shell makes it before run");
        return false;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::FIXED_WIDTH);
    // The clock page and the services come from the environment; unset, the game plays offline.
    NetSettings::loadFromEnvironment();
    director->setAnimationInterval(1.0f / 60.0f);
    Scene* scene = Scene::create();
    if (!scene) {
        log("app: cannot make the first scene");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->getEventDispatcher()->dispatchCustomEvent("event_come_to_background");
}

void AppDelegate::applicationWillEnterForeground() {
    Director* director = Director::getInstance();
    director->startAnimation();
    // Time went by in the background: the clock is read again.
    if (TimeMgr::hasInstance()) {
        TimeMgr::getInstance()->startThread();
    }
    director->getEventDispatcher()->dispatchCustomEvent("event_come_to_foreground");
}
